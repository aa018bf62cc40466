// SPDX-License-Identifier: MIT
#include "platform/android_bridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/scene.h"
#include "platform/sdl/controller_rumble.h"
#include "platform/time.h"

using namespace Engine;
using namespace Engine::Android;

namespace {

// Drives the desktop bridge through calls named by Java class and method, and checks what reaches
// the rumble device. The fake device logs each request with the frame it came in, so a test can
// compare the whole timing of a pattern at once. The fixture goes from the player class to the
// activity to the vibrator, and the tests call through those handles and then run frames, because
// a pattern moves on only as frames pass. The last two tests do without the fixture: one checks a
// recording bridge's text, the other the controller's device.
class FakeRumble : public RumbleDevice {
 public:
  void Rumble(std::uint32_t ms) override { log.push_back(std::to_string(Time::frameCount()) + ": rumble " + std::to_string(ms)); }
  void Stop() override { log.push_back(std::to_string(Time::frameCount()) + ": stop"); }
  std::vector<std::string> log;
};

// The desktop bridge, as the library reaches it, with a fake rumble device installed.
class DesktopBridgeTest : public ::testing::Test {
 protected:
  // The current bridge is reset before Current() is asked, so the handles belong to the desktop
  // bridge. Resetting the time makes the logged frame numbers start at 0.
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    SetCurrent(nullptr);
    SetRumbleDevice(&rumble);
    Bridge& b = Current();
    player = b.FindClass(kPlayerClass);
    activity = b.GetStaticObject(player, "currentActivity");
    vibrator = b.CallObject(activity, "getSystemService", {std::string("vibrator")});
  }
  // Cancels while the fake is still installed, then removes it: the bridge holds a plain pointer
  // to a member that dies with the fixture.
  void TearDown() override {
    Current().Call(vibrator, "cancel");
    SetRumbleDevice(nullptr);
    Scene::Clear();
  }
  static void Step(int frames) {
    for (int i = 0; i < frames; ++i) Frame::Run(1.0f / 60);
  }

  FakeRumble rumble;
  JavaObject player, activity, vibrator;
};

TEST_F(DesktopBridgeTest, DisplayFiguresReadZero) {
  Bridge& b = Current();
  JavaObject display = b.CallObject(b.CallObject(activity, "getWindowManager"), "getDefaultDisplay");
  JavaObject metrics = b.NewObject("android.util.DisplayMetrics");
  b.Call(display, "getMetrics", {metrics});
  EXPECT_EQ(b.GetFloatField(metrics, "density"), 0.0f);
  EXPECT_EQ(b.GetIntField(metrics, "densityDpi"), 0);
  EXPECT_EQ(b.GetIntField(metrics, "widthPixels"), 0);
  // A released handle is refused on its next use instead of reading as 0.
  b.Release(metrics);
  EXPECT_THROW(b.GetIntField(metrics, "widthPixels"), JavaException);
}

TEST_F(DesktopBridgeTest, WhatTheDesktopDoesNotHaveFailsAsOnADevice) {
  Bridge& b = Current();
  EXPECT_THROW(b.FindClass("android.os.Build"), JavaException);
  EXPECT_THROW(b.GetStaticObject(player, "currentContext"), JavaException);
  EXPECT_THROW(b.Call(vibrator, "vibrate", {std::string("long")}), JavaException);
  EXPECT_THROW(b.Call(vibrator, "explode"), JavaException);
  EXPECT_THROW(b.Call(JavaObject{}, "vibrate", {std::int64_t{5}}), JavaException);
  // Android refuses a repeat index outside the pattern.
  EXPECT_THROW(b.Call(vibrator, "vibrate", {std::vector<std::int64_t>{0, 100}, std::int32_t{2}}), JavaException);
  // Below -1, which the pattern tests pass for playing once.
  EXPECT_THROW(b.Call(vibrator, "vibrate", {std::vector<std::int64_t>{0, 100}, std::int32_t{-2}}), JavaException);
  // An unknown system service is null.
  EXPECT_FALSE(b.CallObject(activity, "getSystemService", {std::string("alarm")}));
  // None of the refused calls above got as far as the device.
  EXPECT_TRUE(rumble.log.empty());
}

TEST_F(DesktopBridgeTest, VibrateRumblesAndCancelStops) {
  Bridge& b = Current();
  b.Call(vibrator, "vibrate", {std::int64_t{250}});
  // A buzz of 0 ms leaves no entry, neither a rumble nor a stop.
  b.Call(vibrator, "vibrate", {std::int64_t{0}});
  b.Call(vibrator, "cancel");
  EXPECT_EQ(rumble.log, (std::vector<std::string>{"0: rumble 250", "0: stop"}));
}

// Patterns alternate off and on times, beginning with off. In {0, 90, 50, 200} the second buzz is
// due at 0 + 90 + 50 = 140 ms, which is 8.4 frames, so it is logged in frame 9. Looping from index
// 3 of {0, 45, 50, 20, 30} repeats 20 on and 30 off, 50 ms or three frames apart.
TEST_F(DesktopBridgeTest, PatternsPlayOverTheFrames) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> pattern;
    std::int32_t repeat;
    int frames;
    std::vector<std::string> log;
  };
  // One frame is 16.7 ms; a segment starts in the first frame at or past its start time.
  const Case cases[] = {
      {"on at once, then after a 50 ms pause", {0, 90, 50, 200}, -1, 20,
       {"0: stop", "0: rumble 90", "9: rumble 200"}},
      {"a wait first", {40, 30}, -1, 10, {"0: stop", "3: rumble 30"}},
      {"looping from the second on-segment", {0, 45, 50, 20, 30}, 3, 16,
       {"0: stop", "0: rumble 45", "6: rumble 20", "9: rumble 20", "12: rumble 20", "15: rumble 20"}},
      {"a loop that lasts no time plays once", {0, 100, 0, 0}, 2, 10, {"0: stop", "0: rumble 100"}},
      {"empty", {}, -1, 5, {"0: stop"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scene::Clear();
    Time::Reset();
    rumble.log.clear();
    Current().Call(vibrator, "vibrate", {k.pattern, k.repeat});
    Step(k.frames);
    EXPECT_EQ(rumble.log, k.log);
    // Comes after the comparison, so its own stop is not in the log checked; the next case clears
    // it.
    Current().Call(vibrator, "cancel");
  }
}

// The loop lasts 40 ms, 2.4 frames, so it buzzes again in frame 3. After the cancel ten frames add
// nothing, and the single buzz replaces the second pattern without a stop in between.
TEST_F(DesktopBridgeTest, CancelAndANewBuzzEndAPattern) {
  Bridge& b = Current();
  b.Call(vibrator, "vibrate", {std::vector<std::int64_t>{0, 20, 20}, std::int32_t{0}});
  Step(3);
  b.Call(vibrator, "cancel");
  Step(10);
  b.Call(vibrator, "vibrate", {std::vector<std::int64_t>{0, 20, 20}, std::int32_t{0}});
  b.Call(vibrator, "vibrate", {std::int64_t{70}});
  Step(10);
  EXPECT_EQ(rumble.log, (std::vector<std::string>{"0: stop", "0: rumble 20", "3: rumble 20", "3: stop", "13: stop",
                                                  "13: rumble 20", "13: rumble 70"}));
}

// The suffixes tell apart values that would print alike: a 64-bit 3 is 3L, a 32-bit one plain 3. A
// field never set reads 0.
TEST(RecordingBridgeTest, DescribesArgumentsByTheirPlatformType) {
  RecordingBridge b;
  b.SetField("xdpi", 1.5);
  JavaObject o = b.NewObject("a.B", {true, std::int32_t{3}, std::int64_t{3}, 2.5f, std::string("t"),
                                     std::vector<std::int64_t>{}, JavaObject{}});
  b.GetFloatField(o, "xdpi");
  b.GetIntField(o, "missing");
  EXPECT_EQ(b.Calls(), (std::vector<std::string>{"NewObject(a.B, true, 3, 3L, 2.5f, \"t\", [], null) -> #1",
                                                 "GetFloatField(#1, xdpi) -> 1.5f", "GetIntField(#1, missing) -> 0"}));
}

TEST(ControllerRumbleTest, WithoutAControllerItDoesNothing) {
  Sdl::InstallControllerRumble();
  RumbleDevice* device = GetRumbleDevice();
  ASSERT_NE(device, nullptr);
  device->Rumble(100);
  device->Stop();
  Sdl::UninstallControllerRumble();
  EXPECT_EQ(GetRumbleDevice(), nullptr);
}

}  // namespace
