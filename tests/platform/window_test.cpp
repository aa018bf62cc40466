// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/camera.h"
#include "platform/frame.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/window.h"

using namespace Engine;

namespace {

// Shared by every probe in the scene: with two probes one pause adds two entries.
std::vector<std::string> g_notices;

// Records the application notices it gets.
class NoticeProbe : public Component {
  ENGINE_COMPONENT(NoticeProbe)
 public:
  bool quitAgain = false;  // calls QuitSequence from its quit handler
  std::vector<std::int64_t>* frames = nullptr;  // also notes the frame count at each notice
  void OnApplicationPause(bool pause) override {
    g_notices.push_back(pause ? "pause" : "resume");
    // The count is that of the last frame that ran, so two equal counts in a row mean that no
    // frame ran between the two notices.
    if (frames) frames->push_back(Time::frameCount());
  }
  void OnApplicationQuit() override {
    g_notices.push_back("quit");
    if (frames) frames->push_back(Time::frameCount());
    // Called from inside the quit notice, after the entry is written. If QuitSequence did not
    // guard against being entered again, this would recurse.
    if (quitAgain) QuitSequence();
  }
};

class AppFixture : public ::testing::Test {
 protected:
  // Engine state is static and survives from test to test. g_notices is emptied last, so entries
  // written while the old scene is being cleared would be dropped as well.
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    Touch::Reset();
    Application::ClearQuitRequest();
    Application::targetFrameRate(-1);
    g_notices.clear();
  }
  void TearDown() override {
    // The hooks go first: many of them hold references to locals of the test body, which no longer
    // exist here, so no frame may run before they are removed.
    for (int id : hooks_) Frame::RemoveHook(id);
    Touch::Reset();
    Scene::Clear();
    Application::ClearQuitRequest();
    Application::targetFrameRate(-1);
  }
  static NoticeProbe* Probe() { return GameObject::Create("probe")->AddComponent<NoticeProbe>(); }
  static int Count(const std::string& notice) {
    return static_cast<int>(std::count(g_notices.begin(), g_notices.end(), notice));
  }
  // Runs fn(frame) in the animate phase of every frame of this test.
  void EveryFrame(std::function<void(std::int64_t)> fn) {
    // The frame's step is dropped and the frame count passed instead, which is 1 in the first
    // frame after Time::Reset. Whatever fn captures by reference has to live until the last frame
    // of the test.
    hooks_.push_back(Frame::AddHook(FramePhase::Animate, [fn](float) { fn(Time::frameCount()); }));
  }
  // Ids of the hooks still to be removed, by TearDown or by a test that starts over within its
  // body.
  std::vector<int> hooks_;
};

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    // The old value has to be saved before it is overwritten.
    Save(name);
    setenv(name, value, 1);
  }
  void Unset(const char* name) {
    Save(name);
    unsetenv(name);
  }
  // A variable that did not exist before is removed again, not left as an empty string, since
  // programs can tell the two apart.
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  void Save(const char* name) {
    // getenv returns a pointer into the environment, which a later setenv may invalidate, so the
    // value is copied. nullopt stands for a variable that was not set.
    const char* v = std::getenv(name);
    saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST(PauseTracker, PausesWhileUnfocusedMinimisedOrHiddenAndNeverRepeatsANotice) {
  using C = WindowChange;
  struct Case {
    const char* name;
    std::vector<WindowChange> changes;
    std::string notices;  // p = pause, r = resume
  };
  // In the third case FocusLost pauses, Minimized and Hidden add two more reasons without a
  // notice, Shown and Restored take those away, and FocusGained removes the last one and resumes:
  // "pr".
  const Case cases[] = {
      {"focus lost and back", {C::FocusLost, C::FocusGained}, "pr"},
      {"minimised and restored", {C::Minimized, C::Restored}, "pr"},
      {"minimise takes the focus: one pause, one resume",
       {C::FocusLost, C::Minimized, C::Hidden, C::Shown, C::Restored, C::FocusGained}, "pr"},
      {"restored but still without focus", {C::FocusLost, C::Minimized, C::Restored}, "p"},
      {"repeated notices", {C::FocusLost, C::FocusLost, C::FocusGained, C::FocusGained}, "pr"},
      {"already running", {C::FocusGained, C::Restored, C::Shown}, ""},
      {"un-maximise is no resume", {C::Restored, C::FocusLost, C::Restored}, "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tracker, focused and visible, for each case.
    PauseTracker tracker;
    std::string notices;
    // Apply returns an empty optional when the state did not change. An optional holding false
    // still tests as true, so a resume gets into the branch and *n tells the two notices apart.
    // FocusLost, Minimized, Restored gives p, nothing, nothing.
    for (WindowChange change : c.changes)
      if (auto n = tracker.Apply(change)) notices += *n ? 'p' : 'r';
    EXPECT_EQ(notices, c.notices);
    // The tracker's state has to agree with the last notice sent; with no notice at all it is
    // still running.
    EXPECT_EQ(tracker.paused(), !c.notices.empty() && c.notices.back() == 'p');
  }
}

TEST_F(AppFixture, QuitSequenceAsksForTheQuitAndSendsTheQuitNoticesOnce) {
  NoticeProbe* probe = Probe();
  probe->quitAgain = true;  // a quit handler that quits again does not start the notices over
  QuitSequence();
  // No frame has run since the first call, so this one must send nothing.
  QuitSequence();
  EXPECT_TRUE(Application::isQuitRequested());
  EXPECT_EQ(g_notices, (std::vector<std::string>{"quit"}));

  // Frames that run afterwards are a new life of the application, which may quit again.
  Application::ClearQuitRequest();
  // Running a frame is what lets the notices be sent again. The total of two below is one from
  // each life.
  Frame::Run(1.0f / 60);
  QuitSequence();
  EXPECT_EQ(Count("quit"), 2);
}

TEST_F(AppFixture, WithoutADisplayTheWindowFailsWithOneErrorLine) {
  ScopedEnv env;
  // The driver override is removed too, because a value such as "dummy" would open a window
  // without a display.
  env.Unset("SDL_VIDEODRIVER");
  env.Unset("DISPLAY");
  env.Unset("WAYLAND_DISPLAY");
  Probe();
  LogCapture log;
  EXPECT_EQ(RunWindowed(), -1);
  // Fatal on failure, because the lines below read element 0.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.Lines()[0].text.find("no display"), std::string::npos) << log.Lines()[0].text;
  // No frame ran, and the result of -1 keeps this failure apart from a count of frames.
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_TRUE(g_notices.empty()) << "the application never ran: no quit notices";
  EXPECT_FALSE(Window::isOpen());
}

// SDL's dummy video driver needs no display; the window it opens shows and hides as it is made,
// which is no pause.
TEST_F(AppFixture, OpeningTheWindowSendsNoPauseNotices) {
  ScopedEnv env;
  env.Set("SDL_VIDEODRIVER", "dummy");
  Probe();
  WindowOptions o;
  // The limit ends the run by itself, so the test needs no close event.
  o.maxFrames = 2;
  std::int64_t frames;
  {
    // The capture covers just the run, so an SDL without this driver leaves no error lines in the
    // output of a skipped test.
    LogCapture quiet;
    frames = RunWindowed(o);
  }
  if (frames < 0) GTEST_SKIP() << "SDL has no dummy video driver here";
  EXPECT_EQ(frames, 2);
  // Compares the whole list, so a pause or a resume anywhere in the run would fail it.
  EXPECT_EQ(g_notices, (std::vector<std::string>{"quit"}));
}

// The tests below need a display (run them under xvfb-run); without one they skip.
class WindowTest : public AppFixture {
 protected:
  // Runs the window; skips the test when no window can be opened here.
  std::int64_t Run(WindowOptions o) {
    std::int64_t frames;
    {
      LogCapture quiet;
      frames = RunWindowed(o);
      if (frames < 0) {
        // The skip is noted here and carried out by RUN_OR_SKIP, because GTEST_SKIP returns from
        // the function it stands in.
        skipped_ = true;
        return frames;
      }
      // The capture holds back the log, so after a successful run its lines are passed on to
      // stderr and stay visible when a test fails.
      for (const LogLine& l : quiet.Lines()) std::fprintf(stderr, "[log] %s\n", l.text.c_str());
      // Copied out before the capture goes out of scope, for tests that look for a line after the
      // run.
      logged_ = quiet.Texts();
    }
    return frames;
  }
  bool skipped_ = false;
  std::vector<std::string> logged_;
};

// A macro, because GTEST_SKIP has to return from the test body itself and the frame count has to
// be declared there. It expands to two statements and needs the caller's semicolon, so it cannot
// be the body of an if without braces.
#define RUN_OR_SKIP(frames, options)                                      \
  const std::int64_t frames = Run(options);                               \
  if (skipped_) GTEST_SKIP() << "no window can be opened here (no display)"

TEST_F(WindowTest, WindowRunsFramesAtTheDrawableSizeAndShowsTheBackground) {
  GameObject* camGo = GameObject::Create("Main Camera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->isMain = true;
  cam->backgroundColor = {0.8f, 0.2f, 0.4f, 1};
  Probe();
  Application::targetFrameRate(240);  // the paced path, kept quick

  std::vector<std::uint32_t> centre;
  int width = 0;
  int height = 0;
  WindowOptions o;
  o.maxFrames = 3;
  // Called once for each of the three frames. The pixels are read inside the call, and just the
  // size and the centre pixel are kept.
  o.inspectFrame = [&](const std::uint32_t* argb, int w, int h) {
    width = w;
    height = h;
    // Rows lie one after another, so the centre is at (h / 2) * w + w / 2, computed in size_t.
    centre.push_back(argb[static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) + static_cast<std::size_t>(w / 2)]);
  };
  RUN_OR_SKIP(frames, o);

  EXPECT_EQ(frames, 3);
  EXPECT_EQ(Time::frameCount(), 3);
  EXPECT_EQ(Screen::width(), width);
  EXPECT_EQ(Screen::height(), height);
  // Compares the ratio by cross-multiplying, which stays exact in integers. At double density 1080
  // * 960 = 1920 * 540 = 1036800.
  EXPECT_EQ(width * 960, height * 540) << "portrait 540 x 960 (times the display's pixel density)";
  ASSERT_EQ(centre.size(), 3u);
  // 0.8, 0.2 and 0.4 times 255 are 204, 51 and 102, or CC, 33 and 66 in hex. The mask leaves out
  // the alpha byte.
  EXPECT_EQ(centre.back() & 0xFFFFFFu, 0xCC3366u) << std::hex << centre.back();
  // After the last frame the run ends the way the application quits.
  EXPECT_TRUE(Application::isQuitRequested());
  EXPECT_EQ(Count("quit"), 1);
  EXPECT_FALSE(Window::isOpen());
}

TEST_F(WindowTest, WindowCloseEndsTheRunWithTheQuitHandlersOnce) {
  Probe();
  EveryFrame([](std::int64_t f) {
    if (f == 4) {
      // The close is queued from inside frame 4, which still runs to its end.
      EXPECT_TRUE(Window::PostClose());
    }
  });
  RUN_OR_SKIP(frames, WindowOptions{});
  EXPECT_EQ(frames, 4) << "the close is pumped before frame 5, which does not run";
  EXPECT_EQ(Count("quit"), 1);
  EXPECT_TRUE(Application::isQuitRequested());
}

TEST_F(WindowTest, WindowSigtermEndsTheRunWithTheQuitHandlersOnce) {
  Probe();
  // Has to come before the raise: without a handler SIGTERM would end the whole test program.
  InstallQuitSignalHandlers();
  EveryFrame([](std::int64_t f) {
    if (f == 2) std::raise(SIGTERM);
  });
  RUN_OR_SKIP(frames, WindowOptions{});
  // Signal handlers belong to the process, so the defaults are put back to let a later Ctrl-C or
  // SIGTERM stop the test program again.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  // The signal came during frame 2. That frame is finished and no third one starts.
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(Count("quit"), 1);
}

// The user, from outside the frame: while the window is paused no frame runs to post events.
// Waits until the window's frames set the flag; gives up after a minute, so that a window that
// never opened (the test skips) does not leave the user thread waiting for good.
void WaitForTheFrames(const std::atomic<bool>& flag) {
  for (int i = 0; i < 12000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The user, from outside the frame: while the window is paused no frame runs to post events.
class Later {
 public:
  template <class Fn>
  void At(int ms, Fn fn) {
    // The delay counts from this call, not from the moment the window opens. fn is copied into the
    // thread.
    threads_.emplace_back([ms, fn] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      fn();
    });
  }
  ~Later() {
    // Waits for every thread, since destroying a std::thread that can still be joined terminates
    // the program. This also covers a test that skips early.
    for (auto& t : threads_) t.join();
  }

 private:
  std::vector<std::thread> threads_;
};

TEST_F(WindowTest, WindowPausedByFocusAndMinimiseRunsNoFrameUntilTheResume) {
  Probe();
  Application::targetFrameRate(240);
  std::vector<std::int64_t> framesAtNotice;
  std::vector<float> steps;
  // The user comes back a while after the pause (however long the window took to open on a
  // busy machine: a resume posted before the pause would leave the window paused for good).
  static std::atomic<bool> paused;
  paused = false;
  EveryFrame([&](std::int64_t f) {
    steps.push_back(Time::deltaTime());
    if (f == 2) {
      Window::PostChange(WindowChange::FocusLost);
      Window::PostChange(WindowChange::Minimized);
      paused = true;
    }
    if (f == 5) Window::PostClose();
  });
  // The notices are logged with the frame count at that moment.
  GameObject::Create("watch")->AddComponent<NoticeProbe>()->frames = &framesAtNotice;
  Later user;
  user.At(0, [] {
    WaitForTheFrames(paused);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Window::PostChange(WindowChange::Restored);  // still without focus
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Window::PostChange(WindowChange::FocusGained);
    Window::PostChange(WindowChange::FocusGained);
  });
  RUN_OR_SKIP(frames, WindowOptions{});
  EXPECT_EQ(frames, 5);
  // Each notice once, although the probe and the watcher both hear it.
  EXPECT_EQ(Count("pause"), 2);
  EXPECT_EQ(Count("resume"), 2);
  ASSERT_EQ(framesAtNotice.size(), 3u) << "pause, resume, quit";
  EXPECT_EQ(framesAtNotice[0], 2) << "paused after frame 2";
  EXPECT_EQ(framesAtNotice[1], 2) << "no frame ran while paused, for half a second";
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_FLOAT_EQ(steps[2], 1.0f / 240) << "the first frame after the pause steps one frame, not the pause";
}

TEST_F(WindowTest, WindowPausedStillEndsOnACloseOrAQuitSignal) {
  InstallQuitSignalHandlers();
  for (bool signal : {false, true}) {
    SCOPED_TRACE(signal ? "SIGTERM" : "close");
    Scene::Clear();
    Time::Reset();
    Application::ClearQuitRequest();
    g_notices.clear();
    for (int id : hooks_) Frame::RemoveHook(id);
    hooks_.clear();
    Probe();
    // The close comes a while after the window was hidden (however long the window took to
    // open on a busy machine).
    static std::atomic<bool> hidden;
    hidden = false;
    EveryFrame([](std::int64_t f) {
      if (f == 1) {
        Window::PostChange(WindowChange::Hidden);
        hidden = true;
      }
    });
    Later user;
    user.At(0, [signal] {
      WaitForTheFrames(hidden);
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      if (signal)
        std::raise(SIGTERM);
      else
        Window::PostClose();
    });
    RUN_OR_SKIP(frames, WindowOptions{});
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(g_notices, (std::vector<std::string>{"pause", "quit"}));
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

TEST_F(WindowTest, WindowPointerEventsBecomeFingersInTheNextFrame) {
  std::vector<std::string> got;
  // Builds a callback that notes the event, finger index, position, source and frame as one
  // string. Positions are cut to whole pixels, in the same way as px does for the expected values.
  auto record = [&](const char* what) {
    return [&got, what](const Finger& f) {
      got.push_back(std::string(what) + "#" + std::to_string(f.index) + "@" + std::to_string(int(f.screenPosition.x)) +
                    "," + std::to_string(int(f.screenPosition.y)) + (f.isMouse ? " mouse" : "") + " f" +
                    std::to_string(Time::frameCount()));
    };
  };
  Touch::SubscribeFingerDown(record("down"));
  Touch::SubscribeFingerUp(record("up"));
  auto post = [](PointerKind k, float x, float y, int button = 1, bool emulated = false, std::int64_t finger = 0) {
    PointerEvent e;
    e.kind = k;
    e.x = x;
    e.y = y;
    e.button = button;
    e.emulated = emulated;
    // Device and finger id together tie a touch's up to its down, so both events pass the same id,
    // 7.
    e.touchDevice = 5;
    e.touchFinger = finger;
    EXPECT_TRUE(Window::PostPointer(e));
  };
  EveryFrame([&](std::int64_t f) {
    switch (f) {
      case 1:
        // Mouse positions are in window coordinates, touch positions are fractions of the window
        // from 0 to 1. Both kinds go down in one frame and must get separate fingers, 0 and 1.
        post(PointerKind::MouseDown, 100, 200);
        post(PointerKind::MouseDown, 300, 300, 1, true);  // a touch's mouse copy: skipped
        post(PointerKind::TouchDown, 0.5f, 0.25f, 0, false, 7);
        break;
      case 2:
        // Adds no entry, as the test listens to down and up alone.
        post(PointerKind::MouseMove, 110, 210, 0);
        // The left button is still held, so finger 0 has to survive this and go up in frame 4.
        post(PointerKind::MouseUp, 110, 210, 3);  // right button: no finger
        break;
      case 3:
        post(PointerKind::MouseUp, 120, 220);
        post(PointerKind::TouchUp, 0.25f, 0.5f, 0, false, 7);
        break;
      case 4: Window::PostClose(); break;
    }
  });
  RUN_OR_SKIP(frames, WindowOptions{});
  EXPECT_EQ(frames, 4);
  const int w = Screen::width();
  const int h = Screen::height();
  // The window is 540 units wide. If it has 1080 pixels the factor is 2, and a click at 100 is
  // reported at 200.
  const float sx = static_cast<float>(w) / 540;  // window coordinates to pixels
  auto px = [](float v) { return std::to_string(int(v)); };
  // Events posted during frame 1 arrive in frame 2 and those of frame 3 in frame 4. The skipped
  // mouse copy would have shown up as a further finger.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "down#0@" + px(100 * sx) + "," + px(200 * sx) + " mouse f2",
                     "down#1@" + px(0.5f * w) + "," + px(0.25f * h) + " f2",
                     "up#0@" + px(120 * sx) + "," + px(220 * sx) + " mouse f4",
                     "up#1@" + px(0.25f * w) + "," + px(0.5f * h) + " f4",
                 }));
}

TEST_F(WindowTest, WindowKeyPressesBecomeKeyEventsAndTheWindowKeepsItsMinimumAndGoesFullScreen) {
  std::vector<std::string> got;
  // The fixture does not reset the keys, so the test does it at both ends; the subscriber refers
  // to got, which dies with the test.
  Keys::Reset();
  Keys::Subscribe([&got](const KeyEvent& e) {
    got.push_back(std::string(e.ctrl ? "ctrl+" : "") + (e.shift ? "shift+" : "") + std::string(Keys::Name(e.key)) + " f" +
                  std::to_string(Time::frameCount()));
  });
  int minW = 0, minH = 0;
  // Empty until frame 6 is reached, which keeps "not asked" apart from "not full screen".
  std::optional<bool> fullAfter;
  EveryFrame([&](std::int64_t f) {
    switch (f) {
      case 1:
        // The first flag is ctrl and the second shift, as the strings expected below show.
        EXPECT_TRUE(Window::PostKey({Key::Z, true}));
        EXPECT_TRUE(Window::PostKey({Key::RightBracket}));
        // Asked during a frame, because the window exists only while the run lasts.
        EXPECT_TRUE(Window::MinimumSize(minW, minH));
        EXPECT_FALSE(Window::isFullscreen());
        break;
      case 2:
        EXPECT_TRUE(Window::PostKey({Key::U, false, true}));
        Window::SetFullscreen(true);
        break;
      // Full screen was requested in frame 2. Reading it four frames later gives the window system
      // time to carry out the change.
      case 6:
        fullAfter = Window::isFullscreen();
        Window::SetFullscreen(false);
        break;
      case 8: Window::PostClose(); break;
    }
  });
  WindowOptions o;
  o.minWidth = 320;
  o.minHeight = 400;
  RUN_OR_SKIP(frames, o);
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(got, (std::vector<std::string>{"ctrl+Z f2", "] f2", "shift+U f3"}));
  EXPECT_EQ(minW, 320);
  EXPECT_EQ(minH, 400);
  ASSERT_TRUE(fullAfter);
  EXPECT_TRUE(*fullAfter);
  EXPECT_FALSE(Window::isFullscreen()) << "no window, no full screen";
  Keys::Reset();
}

TEST_F(WindowTest, AStillPictureIsDrawnOnceAndTheCountersAreThereForTheAsking) {
  GameObject* camGo = GameObject::Create("Main Camera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->isMain = true;
  Application::targetFrameRate(240);
  EveryFrame([](std::int64_t f) {
    // The test installs no handler for SIGUSR1, whose default action ends the process, so it
    // relies on the run having set one up by this frame.
    if (f == 4) std::raise(SIGUSR1);  // answered before the next frame
  });
  WindowOptions o;
  // Two more frames follow the signal, so the counters are logged in mid-run and show 4 frames,
  // not 6.
  o.maxFrames = 6;
  RUN_OR_SKIP(frames, o);
  EXPECT_EQ(frames, 6);
  // (An expose of the window when it is mapped sends its pixels again: one more presented.)
  const auto line = std::find_if(logged_.begin(), logged_.end(),
                                 [](const std::string& l) { return l.rfind("Window: 4 frames, 1 drawn, ", 0) == 0; });
  // Only the start of the line is matched, since the presented count after it may differ from one
  // display to another.
  EXPECT_NE(line, logged_.end()) << "nothing changed after the first picture: nothing drawn again";
}
