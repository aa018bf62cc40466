// SPDX-License-Identifier: MIT
#include "core/utils/device_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utils/camera_tools.h"
#include "core/utils/display_metrics_android.h"
#include "core/utils/vibration_utils.h"
#include "platform/android_bridge.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace Engine;
using namespace Korvane::Core::Runtime::Utils;
using Engine::Android::JavaException;
using Engine::Android::RecordingBridge;
using Engine::Android::ScopedBridge;

namespace {

// Tests the device helpers: phone or tablet, Android display metrics, vibration and the camera's
// view rectangle. A recording bridge stands in for Java and writes down each call with numbered
// handles, so the tests can compare whole transcripts, including the order of releases. Metrics
// and vibrator lookups are kept for the process once made; the two derived structs here expose the
// reset that lets a test start from an unread state. Install the bridge and set the platform
// before the first accessor call, since that call does the lookup.
struct Metrics : DisplayMetricsAndroid {
  using DisplayMetricsAndroid::ForgetInitialisation;
};
// Publishes the vibrator's reset, which drops the handles kept from an earlier bridge.
struct Vibration : VibrationUtils {
  using VibrationUtils::ForgetInitialisation;
};

// A std::string so the expected transcripts can be built with +.
const std::string kPlayer(Engine::Android::kPlayerClass);

// Saves and restores what these tests change in the engine: the screen, the platform and the
// once-only lookups of the Android classes.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    // Without these resets a test would be answered from values or handles that an earlier test's
    // bridge supplied.
    Metrics::ForgetInitialisation();
    Vibration::ForgetInitialisation();
  }
  void TearDown() override {
    Screen::Set(width_, height_, dpi_);
    // Sets Desktop whatever the platform was before, so tests that need Android must choose it
    // themselves.
    Application::platform(RuntimePlatform::Desktop);
    Metrics::ForgetInitialisation();
    Vibration::ForgetInitialisation();
    Scene::Clear();
  }

 private:
  // These initialisers run when the fixture is constructed, before SetUp and the test body, so
  // they hold the screen as it was before the test changed it.
  int width_ = Screen::width();
  int height_ = Screen::height();
  float dpi_ = Screen::dpi();
};

TEST_F(DeviceTest, DeviceTypeFollowsAspectAndDiagonal) {
  struct Case {
    int width;
    int height;
    float dpi;
    DeviceType type;
  };
  // A tablet needs both a squarish screen and a large diagonal. For 1536x2048 the diagonal is 2560
  // px, and 2560 / 264 = 9.7 in; for 1200x1600 it is 2000 / 320 = 6.25 in, too small despite the
  // same aspect. Zero sizes and zero dpi must fall back to Phone.
  const Case cases[] = {
      {1080, 1920, 400, DeviceType::Phone},   // aspect 1.78
      {1536, 2048, 264, DeviceType::Tablet},  // aspect 1.33, diagonal 9.7 in
      {2048, 1536, 264, DeviceType::Tablet},  // the same held sideways
      {1200, 1600, 320, DeviceType::Phone},   // aspect 1.33 but diagonal 6.25 in
      {1536, 2048, 0, DeviceType::Phone},     // no dpi: no known diagonal
      {0, 0, 160, DeviceType::Phone},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) + " at " + std::to_string(k.dpi));
    Screen::Set(k.width, k.height, k.dpi);
    EXPECT_EQ(DeviceUtils::GetDeviceType(), k.type);
  }
}

TEST_F(DeviceTest, DisplayMetricsAreReadOnceThroughTheBridgeOnAndroid) {
  Application::platform(RuntimePlatform::Android);
  RecordingBridge bridge;
  bridge.SetField("density", 2.625);
  bridge.SetField("densityDpi", 420);
  bridge.SetField("heightPixels", 2340);
  bridge.SetField("widthPixels", 1080);
  bridge.SetField("scaledDensity", 2.75);
  bridge.SetField("xdpi", 409.432);
  bridge.SetField("ydpi", 411.891);
  ScopedBridge use(bridge);

  // This one accessor reads all seven fields, as the transcript shows. The five handles are then
  // released in reverse order of acquisition, with only the plain numbers kept.
  EXPECT_EQ(DisplayMetricsAndroid::WidthPixels(), 1080);
  EXPECT_EQ(bridge.Calls(), (std::vector<std::string>{
                                "FindClass(" + kPlayer + ") -> #1",
                                "GetStaticObject(#1, currentActivity) -> #2",
                                "CallObject(#2, getWindowManager) -> #3",
                                "CallObject(#3, getDefaultDisplay) -> #4",
                                "NewObject(android.util.DisplayMetrics) -> #5",
                                "Call(#4, getMetrics, #5)",
                                "GetFloatField(#5, density) -> 2.625f",
                                "GetIntField(#5, densityDpi) -> 420",
                                "GetIntField(#5, heightPixels) -> 2340",
                                "GetIntField(#5, widthPixels) -> 1080",
                                "GetFloatField(#5, scaledDensity) -> 2.75f",
                                "GetFloatField(#5, xdpi) -> 409.432f",
                                "GetFloatField(#5, ydpi) -> 411.891f",
                                "Release(#5)",
                                "Release(#4)",
                                "Release(#3)",
                                "Release(#2)",
                                "Release(#1)",
                            }));
  // Emptied so that the check at the end proves the other accessors, IsTablet included, are served
  // from the values already read.
  bridge.ClearCalls();
  EXPECT_EQ(DisplayMetricsAndroid::Density(), 2.625f);
  EXPECT_EQ(DisplayMetricsAndroid::DensityDPI(), 420);
  EXPECT_EQ(DisplayMetricsAndroid::HeightPixels(), 2340);
  EXPECT_EQ(DisplayMetricsAndroid::ScaledDensity(), 2.75f);
  EXPECT_EQ(DisplayMetricsAndroid::XDPI(), 409.432f);
  EXPECT_EQ(DisplayMetricsAndroid::YDPI(), 411.891f);
  EXPECT_FALSE(DisplayMetricsAndroid::IsTablet());  // 2577 px / 420 dpi = 6.1 in
  EXPECT_TRUE(bridge.Calls().empty());
}

TEST_F(DeviceTest, IsTabletComparesTheDiagonalWithSixPointSixInches) {
  struct Case {
    int width;
    int height;
    int densityDpi;
    bool tablet;
  };
  // The limit is strict and lies between two cases with a 2560 px diagonal: 2560 / 390 = 6.56 is
  // below it and 2560 / 385 = 6.65 above. In the 50000 case one square is 2,500,000,000, past the
  // int32 maximum of 2,147,483,647.
  const Case cases[] = {
      {1600, 2560, 320, true},     // 9.4 in
      {1080, 2340, 420, false},    // 6.1 in
      {1536, 2048, 390, false},    // 6.56 in: above 6.5, not above 6.6
      {1536, 2048, 385, true},     // 6.65 in
      {50000, 50000, 1000, true},  // squares beyond int32 still compare right
      {1600, 2560, 0, false},      // no density: no diagonal
  };
  Application::platform(RuntimePlatform::Android);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height) + " at " + std::to_string(k.densityDpi));
    RecordingBridge bridge;
    bridge.SetField("widthPixels", k.width);
    bridge.SetField("heightPixels", k.height);
    bridge.SetField("densityDpi", k.densityDpi);
    ScopedBridge use(bridge);
    // Needed for each case: the first case's numbers would otherwise answer all the later ones.
    Metrics::ForgetInitialisation();
    EXPECT_EQ(DisplayMetricsAndroid::IsTablet(), k.tablet);
  }
}

TEST_F(DeviceTest, DisplayMetricsAreZeroOffAndroidWithoutTouchingTheBridge) {
  RecordingBridge bridge;
  ScopedBridge use(bridge);
  for (RuntimePlatform p : {RuntimePlatform::Desktop, RuntimePlatform::IPhonePlayer}) {
    Application::platform(p);
    // Makes the second platform start unread too, so its zeros are not left over from the first.
    Metrics::ForgetInitialisation();
    EXPECT_EQ(DisplayMetricsAndroid::Density(), 0.0f);
    EXPECT_EQ(DisplayMetricsAndroid::DensityDPI(), 0);
    EXPECT_EQ(DisplayMetricsAndroid::HeightPixels(), 0);
    EXPECT_EQ(DisplayMetricsAndroid::WidthPixels(), 0);
    EXPECT_EQ(DisplayMetricsAndroid::ScaledDensity(), 0.0f);
    EXPECT_EQ(DisplayMetricsAndroid::XDPI(), 0.0f);
    EXPECT_EQ(DisplayMetricsAndroid::YDPI(), 0.0f);
    EXPECT_FALSE(DisplayMetricsAndroid::IsTablet());
  }
  EXPECT_TRUE(bridge.Calls().empty());
}

// A lookup that fails halfway must not count as done. The failing call yields no handle, so only
// #3, #2 and #1 are released, and the next accessor starts again from the beginning.
TEST_F(DeviceTest, ABridgeErrorReachesTheCallerReleasesWhatWasTakenAndIsRetried) {
  Application::platform(RuntimePlatform::Android);
  RecordingBridge failing;
  failing.FailOn("getDefaultDisplay");
  {
    // The inner scope ends this installation before the working bridge is put in place.
    ScopedBridge use(failing);
    EXPECT_THROW(DisplayMetricsAndroid::Density(), JavaException);
  }
  EXPECT_EQ(failing.Calls(), (std::vector<std::string>{
                                 "FindClass(" + kPlayer + ") -> #1",
                                 "GetStaticObject(#1, currentActivity) -> #2",
                                 "CallObject(#2, getWindowManager) -> #3",
                                 "CallObject(#3, getDefaultDisplay)",
                                 "Release(#3)",
                                 "Release(#2)",
                                 "Release(#1)",
                             }));
  RecordingBridge working;
  working.SetField("density", 3);
  // ForgetInitialisation is deliberately not called here: the retry has to come from the failed
  // read itself. Only density is set, as the other fields can be read without a value.
  ScopedBridge use(working);
  EXPECT_EQ(DisplayMetricsAndroid::Density(), 3.0f);
}

TEST_F(DeviceTest, EveryVibratorOperationCallsTheVibratorAfterOneLookup) {
  const std::vector<std::string> lookup = {
      "FindClass(" + kPlayer + ") -> #1",
      "GetStaticObject(#1, currentActivity) -> #2",
      "CallObject(#2, getSystemService, \"vibrator\") -> #3",
  };
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*call)();
    std::string recorded;
  };
  // The recorded text shows the Java argument types: durations are longs, marked L, while the
  // repeat index is an int. 5000000000 does not fit in 32 bits, so it would expose a narrowed
  // duration. Without an argument the duration is 200 ms.
  const Case cases[] = {
      {"Vibrate()", [] { VibrationUtils::Vibrate(); }, "Call(#3, vibrate, 200L)"},
      {"Vibrate(ms)", [] { VibrationUtils::Vibrate(5000000000); }, "Call(#3, vibrate, 5000000000L)"},
      {"Vibrate(pattern, repeat)", [] { VibrationUtils::Vibrate({0, 100, 50, 300}, 2); },
       "Call(#3, vibrate, [0L, 100L, 50L, 300L], 2)"},
      {"Cancel()", [] { VibrationUtils::Cancel(); }, "Call(#3, cancel)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RecordingBridge bridge;
    ScopedBridge use(bridge);
    Vibration::ForgetInitialisation();
    k.call();
    // The transcript is compared whole and holds no Release: unlike the metrics, the vibrator
    // keeps its handles for later calls.
    std::vector<std::string> expected = lookup;
    expected.push_back(k.recorded);
    EXPECT_EQ(bridge.Calls(), expected);
    // The handles are kept: a second call goes straight to the vibrator.
    bridge.ClearCalls();
    k.call();
    EXPECT_EQ(bridge.Calls(), (std::vector<std::string>{k.recorded}));
  }
}

TEST_F(DeviceTest, HasVibratorIsAlwaysTrueAndAMissingServiceReachesTheCaller) {
  RecordingBridge bridge;
  bridge.FailOn("getSystemService");
  ScopedBridge use(bridge);
  // Answered without a lookup, so it says nothing about whether the service can be reached.
  EXPECT_TRUE(VibrationUtils::HasVibrator());
  EXPECT_TRUE(bridge.Calls().empty());
  EXPECT_THROW(VibrationUtils::Vibrate(), JavaException);
  // The failed lookup in Vibrate leaves nothing usable behind, so Cancel has to fail as well.
  EXPECT_THROW(VibrationUtils::Cancel(), JavaException);
}

class FakeRumble : public Engine::Android::RumbleDevice {
 public:
  void Rumble(std::uint32_t ms) override { log.push_back("rumble " + std::to_string(ms)); }
  void Stop() override { log.push_back("stop"); }
  std::vector<std::string> log;
};

// No bridge is installed here, so the calls take the default desktop route to the rumble device,
// with the same 200 ms default.
TEST_F(DeviceTest, OnTheDesktopTheVibratorRumblesTheInstalledDevice) {
  FakeRumble rumble;
  Engine::Android::SetRumbleDevice(&rumble);
  VibrationUtils::Vibrate();
  VibrationUtils::Vibrate(350);
  VibrationUtils::Cancel();
  // The device was registered by pointer to a local, so it must be taken out before that local
  // dies; this also sets up the call without a device.
  Engine::Android::SetRumbleDevice(nullptr);
  VibrationUtils::Vibrate(100);  // no device: nothing happens
  EXPECT_EQ(rumble.log, (std::vector<std::string>{"rumble 200", "rumble 350", "stop"}));
}

TEST_F(DeviceTest, ScreenRectIsTheOrthographicViewAroundTheCameraWorldPosition) {
  Screen::Set(500, 1000, 160);  // aspect 0.5
  GameObject* rig = GameObject::Create("Rig");
  rig->transform()->localPosition({1, 1, 0});
  GameObject* camObject = GameObject::Create("Camera");
  camObject->transform()->SetParent(rig->transform(), false);
  camObject->transform()->localPosition({1, 2, -10});
  auto* cam = camObject->AddComponent<Camera>();
  cam->orthographicSize = 5;

  // The camera's world position is (1, 1) + (1, 2) = (2, 3). An orthographic size of 5 is half the
  // height, so the view is 10 high and 10 * 0.5 = 5 wide, with its corner at (2 - 2.5, 3 - 5) =
  // (-0.5, -2).
  const Rect expected{-0.5f, -2.0f, 5.0f, 10.0f};
  EXPECT_EQ(CameraTools::GetScreenRect(*cam), expected);
  {
    LogCapture log;
    // With no camera marked as main, the overload without arguments gives an empty rectangle and
    // logs one error.
    EXPECT_EQ(CameraTools::GetScreenRect(), Rect{});
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  }
  cam->isMain = true;
  EXPECT_EQ(CameraTools::GetScreenRect(), expected);
}

}  // namespace
