// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Engine;

namespace {

// Checks how queued finger and key events reach their subscribers when a frame runs. Handlers
// append short texts to this log, which the whole file shares, and the tests compare it with an
// expected list, so order counts as much as content. Queues and subscriptions sit behind static
// calls, so both fixtures reset them before and after each test. The mapping from window pointer
// events to finger events is checked by a table of its own, without running a frame.
std::vector<std::string> g_log;

// Builds texts such as "down#0@10,20", with " mouse" added for a mouse finger. %g writes whole
// numbers without a decimal point, which the expected strings rely on. The number after # is the
// finger's index, not the id it was injected with.
std::string Describe(const char* what, const Finger& f) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s#%d@%g,%g%s", what, f.index, f.screenPosition.x, f.screenPosition.y,
                f.isMouse ? " mouse" : "");
  return buf;
}

// Marks where the scene's every-frame step runs relative to the finger handlers.
class UpdateMarker : public Component {
  ENGINE_COMPONENT(UpdateMarker)
 public:
  void Update() override { g_log.push_back("Update"); }
};

class TouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    Touch::Reset();
    g_log.clear();
  }
  void TearDown() override {
    Touch::Reset();
    Scene::Clear();
  }
  // Has to be called again after Touch::Reset(), which drops subscriptions. The handlers capture
  // nothing and write to the global log, so they hold no reference to the fixture.
  void RecordAll() {
    Touch::SubscribeFingerDown([](const Finger& f) { g_log.push_back(Describe("down", f)); });
    Touch::SubscribeFingerUpdate([](const Finger& f) { g_log.push_back(Describe("update", f)); });
    Touch::SubscribeFingerUp([](const Finger& f) { g_log.push_back(Describe("up", f)); });
  }
  // Empties the log first, so the result holds only what this one frame logged, and returns a copy
  // that the next step cannot change.
  std::vector<std::string> Step() {
    g_log.clear();
    Frame::Run(1.0f / 60);
    return g_log;
  }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(TouchTest, QueuedEventsAreDeliveredInOrderInTheInputPhaseOfTheNextFrame) {
  RecordAll();
  GameObject::Create("marker")->AddComponent<UpdateMarker>();
  Touch::InjectDown(10, 20, 0);
  Touch::InjectDown(30, 40, 1);
  // Finger 0 goes down, moves and lifts within one frame. The move to 11,21 leaves no line of its
  // own, and the lifted finger gets no update.
  Touch::InjectMove(11, 21, 0);
  Touch::InjectUp(12, 22, 0);
  EXPECT_TRUE(g_log.empty()) << "injection only queues";
  EXPECT_EQ(Touch::pendingEvents(), 4);

  // Downs and ups in arrival order, the move only moves; then an update for the finger still
  // touching; all of it before the scene's Update.
  EXPECT_EQ(Step(), (Calls{"down#0@10,20", "down#1@30,40", "up#0@12,22", "update#1@30,40", "Update"}));
  EXPECT_EQ(Touch::pendingEvents(), 0);
}

TEST_F(TouchTest, UpdatesEveryFrameWhileTouchingWithTheCurrentPosition) {
  RecordAll();
  Touch::InjectDown(5, 5);
  EXPECT_EQ(Step(), (Calls{"down#0@5,5", "update#0@5,5"}));
  Touch::InjectMove(6, 7);
  EXPECT_EQ(Step(), (Calls{"update#0@6,7"}));
  // No event was queued for this frame, yet the finger still gets an update at its last position.
  EXPECT_EQ(Step(), (Calls{"update#0@6,7"}));
  Touch::InjectMove(8, 9);
  Touch::InjectUp(10, 11);
  // The move to 8,9 in the same frame is not seen by any handler: the up carries its own position,
  // and a lifted finger gets no update.
  EXPECT_EQ(Step(), (Calls{"up#0@10,11"}));
  EXPECT_EQ(Step(), (Calls{}));
  EXPECT_TRUE(Touch::Fingers().empty());
}

TEST_F(TouchTest, FingerIndexIsTheSmallestFreeOneAndIsKeptUntilLifted) {
  RecordAll();
  Touch::InjectDown(0, 0, 10);
  Touch::InjectDown(1, 1, 11);
  Touch::InjectDown(2, 2, 12);
  Touch::InjectUp(1, 1, 11);
  // Id 11 has just given up index 1, so id 13 takes it, although index 3 is free as well. Updates
  // then follow index order, not the order of the downs.
  Touch::InjectDown(3, 3, 13);
  EXPECT_EQ(Step(), (Calls{"down#0@0,0", "down#1@1,1", "down#2@2,2", "up#1@1,1", "down#1@3,3", "update#0@0,0",
                          "update#1@3,3", "update#2@2,2"}));
  std::vector<int> indexes;
  for (const Finger& f : Touch::Fingers()) indexes.push_back(f.index);
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2}));
}

TEST_F(TouchTest, EventsThatDoNotFitTheFingersStateAreDroppedOrBecomeMoves) {
  struct Case {
    const char* name;
    std::vector<FingerEvent> events;
    Calls expected;
  };
  // Each event has the same source, device and finger id, so a case is about one finger; the x
  // value tells which of its events a logged line came from.
  auto ev = [](FingerAction a, float x) { return FingerEvent{a, FingerSource::Injected, 0, 0, {x, 0}}; };
  const Case cases[] = {
      {"up without down", {ev(FingerAction::Up, 1)}, {}},
      {"move without down", {ev(FingerAction::Move, 1)}, {}},
      {"second down is a move", {ev(FingerAction::Down, 1), ev(FingerAction::Down, 2)}, {"down#0@1,0", "update#0@2,0"}},
      {"second up is dropped",
       {ev(FingerAction::Down, 1), ev(FingerAction::Up, 2), ev(FingerAction::Up, 3)},
       {"down#0@1,0", "up#0@2,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case "second down is a move" leaves its finger touching, and the handlers of earlier
    // cases would log every line again, so each case starts from a reset.
    Touch::Reset();
    RecordAll();
    for (const FingerEvent& e : c.events) Touch::Post(e);
    EXPECT_EQ(Step(), c.expected);
  }
}

TEST_F(TouchTest, HandlersMayChangeSubscriptionsAndQueueEventsWhileBeingCalled) {
  int second = 0;
  int late = 0;
  int secondId = 0;
  Touch::SubscribeFingerDown([&](const Finger& f) {
    g_log.push_back(Describe("first", f));
    // True only for the first press. The id is set back to 0 below, so the press queued here does
    // not set off another round when it arrives.
    if (secondId != 0) {
      EXPECT_TRUE(Touch::Unsubscribe(secondId));
      secondId = 0;
      Touch::SubscribeFingerDown([&](const Finger&) { ++late; });
      Touch::InjectDown(50, 50, 1);  // delivered next frame
    }
  });
  // Subscribed after the first handler, which sees the id through its reference capture and can
  // therefore remove this one before its turn comes.
  secondId = Touch::SubscribeFingerDown([&](const Finger&) { ++second; });

  Touch::InjectDown(1, 1, 0);
  Step();
  EXPECT_EQ(second, 0) << "removed during delivery, so not called for the event in progress";
  EXPECT_EQ(late, 0) << "added during delivery, so only from the next event";
  EXPECT_EQ(Touch::pendingEvents(), 1);

  // The press queued by the handler arrives one frame later; the log shows it once because the
  // late handler only counts.
  EXPECT_EQ(Step(), (Calls{"first#1@50,50"}));
  EXPECT_EQ(late, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(TouchTest, UnsubscribedHandlersAreNoLongerCalled) {
  int downs = 0;
  int ups = 0;
  const int d = Touch::SubscribeFingerDown([&](const Finger&) { ++downs; });
  const int u = Touch::SubscribeFingerUp([&](const Finger&) { ++ups; });
  EXPECT_NE(d, u);
  EXPECT_TRUE(Touch::Unsubscribe(d));
  // Removing the same id twice, or one that was never handed out, returns false and leaves the
  // other handlers in place.
  EXPECT_FALSE(Touch::Unsubscribe(d));
  EXPECT_FALSE(Touch::Unsubscribe(12345));
  Touch::InjectDown(1, 1);
  Touch::InjectUp(1, 1);
  Step();
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(ups, 1);
}

TEST_F(TouchTest, DeliveryResumesAfterTheFrameHooksWereCleared) {
  RecordAll();
  Touch::InjectDown(4, 4);
  Frame::ClearHooks();  // the end of a run
  // The press was queued before the hooks were cleared and this move after it. Both must come
  // through: the down at its own 4,4, the update at the latest 5,5.
  Touch::InjectMove(5, 5);
  EXPECT_EQ(Step(), (Calls{"down#0@4,4", "update#0@5,5"}));
}

// The mapping of the window backend's pointer events to fingers, without a window.
TEST(PointerMapping, MouseAndTouchEventsBecomeFingerEventsInPixels) {
  // A window of 540 x 960 with twice as many pixels each way (a high-density display).
  const PointerSurface hiDpi{540, 960, 1080, 1920};
  // Mouse positions are in window units and are scaled by pixels over window size on each axis:
  // 270 * 1080 / 540 = 540.
  auto mouse = [](PointerKind k, float x, float y, int button = 1, bool emulated = false) {
    PointerEvent e;
    e.kind = k;
    e.x = x;
    e.y = y;
    e.button = button;
    e.emulated = emulated;
    return e;
  };
  // Touch positions are fractions of the window, multiplied by its pixel size: 0.5 * 1080 = 540
  // and 0.25 * 1920 = 480. Device and finger ids pass through unchanged.
  auto touch = [](PointerKind k, float x, float y, std::int64_t device, std::int64_t finger, bool emulated = false) {
    PointerEvent e;
    e.kind = k;
    e.x = x;
    e.y = y;
    e.touchDevice = device;
    e.touchFinger = finger;
    e.emulated = emulated;
    return e;
  };
  struct Case {
    const char* name;
    PointerEvent in;
    PointerSurface surface;
    std::optional<FingerEvent> out;
  };
  // An empty result means the event makes no finger event, as for other mouse buttons and emulated
  // copies. Positions outside the window are not clamped: -5 becomes -10. With an unknown window
  // size, coordinates are taken as pixels.
  const Case cases[] = {
      {"left button down", mouse(PointerKind::MouseDown, 270, 480), hiDpi,
       FingerEvent{FingerAction::Down, FingerSource::Mouse, 0, 0, {540, 960}}},
      {"left button up", mouse(PointerKind::MouseUp, 10, 20), hiDpi,
       FingerEvent{FingerAction::Up, FingerSource::Mouse, 0, 0, {20, 40}}},
      {"motion with any button", mouse(PointerKind::MouseMove, 1, 2, 0), hiDpi,
       FingerEvent{FingerAction::Move, FingerSource::Mouse, 0, 0, {2, 4}}},
      {"outside the window while dragging", mouse(PointerKind::MouseMove, -5, 1000, 0), hiDpi,
       FingerEvent{FingerAction::Move, FingerSource::Mouse, 0, 0, {-10, 2000}}},
      {"right button", mouse(PointerKind::MouseDown, 1, 1, 3), hiDpi, std::nullopt},
      {"middle button up", mouse(PointerKind::MouseUp, 1, 1, 2), hiDpi, std::nullopt},
      {"mouse copy of a touch", mouse(PointerKind::MouseDown, 1, 1, 1, true), hiDpi, std::nullopt},
      {"unknown window size: as pixels", mouse(PointerKind::MouseDown, 7, 8), PointerSurface{}, 
       FingerEvent{FingerAction::Down, FingerSource::Mouse, 0, 0, {7, 8}}},
      {"touch down, normalised to pixels", touch(PointerKind::TouchDown, 0.5f, 0.25f, 3, 9), hiDpi,
       FingerEvent{FingerAction::Down, FingerSource::Touch, 3, 9, {540, 480}}},
      {"touch motion", touch(PointerKind::TouchMove, 1, 1, 3, 9), hiDpi,
       FingerEvent{FingerAction::Move, FingerSource::Touch, 3, 9, {1080, 1920}}},
      {"touch up", touch(PointerKind::TouchUp, 0, 0.5f, 3, 2), PointerSurface{540, 960, 540, 960},
       FingerEvent{FingerAction::Up, FingerSource::Touch, 3, 2, {0, 480}}},
      {"touch copy of the mouse", touch(PointerKind::TouchDown, 0.5f, 0.5f, -1, 0, true), hiDpi, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MapPointerEvent(c.in, c.surface), c.out);
  }
}

TEST_F(TouchTest, MouseAndTouchScreenFingersAreSeparateFingers) {
  RecordAll();
  const PointerSurface s{100, 200, 100, 200};
  PointerEvent e;
  e.kind = PointerKind::MouseMove;  // button up: no finger
  e.x = 1;
  e.y = 1;
  // Motion with no button held still maps to a Move, but no mouse finger is down, so it is dropped
  // and leaves no line in the log.
  Touch::Feed(e, s);
  e.kind = PointerKind::MouseDown;
  e.button = 1;
  e.x = 10;
  e.y = 20;
  Touch::Feed(e, s);
  PointerEvent t;
  t.kind = PointerKind::TouchDown;
  t.x = 0.5f;
  t.y = 0.5f;
  t.touchFinger = 0;  // the same id as the mouse's, another source
  Touch::Feed(t, s);
  EXPECT_EQ(Step(), (Calls{"down#0@10,20 mouse", "down#1@50,100", "update#0@10,20 mouse", "update#1@50,100"}));
  e.kind = PointerKind::MouseUp;
  // The event still holds 10,20 from the press, so the up is reported there. Only the mouse finger
  // lifts; the touch keeps index 1 even though 0 is now free.
  Touch::Feed(e, s);
  EXPECT_EQ(Step(), (Calls{"up#0@10,20 mouse", "update#1@50,100"}));
}

// ---------------------------------------------------------------- keys

namespace {

class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    Touch::Reset();
    Keys::Reset();
    g_log.clear();
  }
  void TearDown() override {
    Keys::Reset();
    Touch::Reset();
    Scene::Clear();
  }
};

// Modifiers are written in the fixed order ctrl, shift, alt, whatever order a combination was
// typed in; a repeat ends in " again".
std::string Describe(const KeyEvent& e) {
  return std::string(e.ctrl ? "ctrl+" : "") + (e.shift ? "shift+" : "") + (e.alt ? "alt+" : "") + std::string(Keys::Name(e.key)) +
         (e.repeat ? " again" : "");
}

}  // namespace

TEST_F(KeysTest, CombinationsReadAsScriptsWriteThem) {
  struct Case {
    const char* combo;
    std::optional<KeyEvent> want;
  };
  // The flags after the key are ctrl, shift, alt and repeat. Letter case and the order of
  // modifiers do not matter, while a missing key, an unknown modifier or a misspelt name gives no
  // event at all.
  const Case cases[] = {
      {"ctrl+z", KeyEvent{Key::Z, true, false, false, false}},
      {"Right", KeyEvent{Key::Right}},
      {"space", KeyEvent{Key::Space}},
      {"SHIFT+u", KeyEvent{Key::U, false, true, false, false}},
      {"alt+shift+F11", KeyEvent{Key::F11, false, true, true, false}},
      {"pagedown", KeyEvent{Key::PageDown}},
      {"[", KeyEvent{Key::LeftBracket}},
      {"Keypad Enter", KeyEvent{Key::KeypadEnter}},
      {"ctrl+", std::nullopt},
      {"meta+z", std::nullopt},
      {"Rightt", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys::ParseCombo(c.combo), c.want) << c.combo;
  // Every key's name reads back as the key.
  for (int k = 1; k <= static_cast<int>(Key::Slash); ++k) {
    // The loop counts enum values from 1 to Slash, so a key placed after Slash would go untested
    // unless the bound is moved.
    const Key key = static_cast<Key>(k);
    EXPECT_EQ(Keys::FromName(Keys::Name(key)), key) << Keys::Name(key);
  }
  EXPECT_EQ(Keys::FromName("Menu"), Key::Unknown);
}

TEST_F(KeysTest, PressesArriveInOrderInTheNextFrameAfterTheFingers) {
  Touch::SubscribeFingerDown([](const Finger& f) { g_log.push_back(Describe("down", f)); });
  // Declared before subscribing because the handler captures it by reference to remove itself, and
  // its value is known only once Subscribe returns.
  int second = 0;
  const int first = Keys::Subscribe([](const KeyEvent& e) { g_log.push_back("a " + Describe(e)); });
  second = Keys::Subscribe([&second](const KeyEvent& e) {
    g_log.push_back("b " + Describe(e));
    // A handler that leaves during a delivery still gets this press, and no later one.
    Keys::Unsubscribe(second);
  });
  Keys::Post({Key::Z, true});
  // Queued after the first key press, yet its line comes first in the log: fingers are delivered
  // before keys, whatever order they were posted in.
  Touch::InjectDown(1, 2);
  Keys::Post({Key::Right, false, false, false, true});
  EXPECT_EQ(Keys::pendingEvents(), 2);
  EXPECT_TRUE(g_log.empty()) << "nothing before the frame";
  Frame::Run(1.0f / 60);
  // The second handler logs ctrl+Z and is gone by the time Right arrives, so only the first
  // handler reports the repeat.
  EXPECT_EQ(g_log, (std::vector<std::string>{"down#0@1,2", "a ctrl+Z", "b ctrl+Z", "a Right again"}));
  EXPECT_TRUE(Keys::Unsubscribe(first));
  EXPECT_FALSE(Keys::Unsubscribe(first));
}
