// SPDX-License-Identifier: MIT
#include "core/utils/display_metrics_android.h"

#include <cmath>
#include <vector>

#include "platform/android_bridge.h"
#include "platform/time.h"

namespace Korvane::Core::Runtime::Utils {

namespace {
// Releases the platform objects taken while reading, newest first, however the reading ends.
class LocalObjects {
 public:
  // Only a reference is stored, so the bridge must outlive this object.
  explicit LocalObjects(Engine::Android::Bridge& bridge) : bridge_(bridge) {}
  ~LocalObjects() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) bridge_.Release(*it);
  }
  LocalObjects(const LocalObjects&) = delete;
  LocalObjects& operator=(const LocalObjects&) = delete;
  // Returns its argument so that a bridge call can be wrapped in place; a null object is passed
  // through but not recorded for release.
  Engine::Android::JavaObject Keep(Engine::Android::JavaObject o) {
    if (o) held_.push_back(o);
    return o;
  }

 private:
  Engine::Android::Bridge& bridge_;
  std::vector<Engine::Android::JavaObject> held_;
};
}  // namespace

void DisplayMetricsAndroid::EnsureInitialised() {
  // The public getters and IsTablet come through here, so the first of them to be called pays for
  // the reading and later ones return stored values.
  if (!initialised_) Initialise();
}

void DisplayMetricsAndroid::Initialise() {
  // These overloads with an argument are the setters, which do not trigger initialisation.
  // Clearing first means that a repeated reading starts from 0 and not from old figures.
  Density(0);
  DensityDPI(0);
  HeightPixels(0);
  WidthPixels(0);
  ScaledDensity(0);
  XDPI(0);
  YDPI(0);
  if (Engine::Application::platform() == Engine::RuntimePlatform::Android) {
    auto& bridge = Engine::Android::Current();
    // Declared before the first object is taken, so its destructor releases those already held
    // even if a later bridge call throws.
    LocalObjects local(bridge);
    auto player = local.Keep(bridge.FindClass(Engine::Android::kPlayerClass));
    auto activity = local.Keep(bridge.GetStaticObject(player, "currentActivity"));
    auto windowManager = local.Keep(bridge.CallObject(activity, "getWindowManager"));
    auto display = local.Keep(bridge.CallObject(windowManager, "getDefaultDisplay"));
    auto metrics = local.Keep(bridge.NewObject("android.util.DisplayMetrics"));
    // getMetrics returns nothing; it fills the object passed in, so the fields may be read only
    // after this call.
    bridge.Call(display, "getMetrics", {metrics});
    Density(bridge.GetFloatField(metrics, "density"));
    DensityDPI(bridge.GetIntField(metrics, "densityDpi"));
    HeightPixels(bridge.GetIntField(metrics, "heightPixels"));
    WidthPixels(bridge.GetIntField(metrics, "widthPixels"));
    ScaledDensity(bridge.GetFloatField(metrics, "scaledDensity"));
    XDPI(bridge.GetFloatField(metrics, "xdpi"));
    YDPI(bridge.GetFloatField(metrics, "ydpi"));
  }
  // Set last, and off Android as well, where the zeros then count as the final figures.
  initialised_ = true;
}

float DisplayMetricsAndroid::Density() {
  EnsureInitialised();
  return density_;
}
std::int32_t DisplayMetricsAndroid::DensityDPI() {
  EnsureInitialised();
  return densityDPI_;
}
std::int32_t DisplayMetricsAndroid::HeightPixels() {
  EnsureInitialised();
  return heightPixels_;
}
std::int32_t DisplayMetricsAndroid::WidthPixels() {
  EnsureInitialised();
  return widthPixels_;
}
float DisplayMetricsAndroid::ScaledDensity() {
  EnsureInitialised();
  return scaledDensity_;
}
float DisplayMetricsAndroid::XDPI() {
  EnsureInitialised();
  return xdpi_;
}
float DisplayMetricsAndroid::YDPI() {
  EnsureInitialised();
  return ydpi_;
}

bool DisplayMetricsAndroid::IsTablet() {
  EnsureInitialised();
  // Also keeps the division below away from a zero density.
  if (densityDPI_ <= 0) return false;
  // In double: the squares of large pixel counts do not fit an int32.
  const double w = widthPixels_;
  const double h = heightPixels_;
  // For example, 2560 x 1600 at 320 dpi gives about 3019 / 320 = 9.4, a tablet; 1920 x 1080 at 480
  // dpi gives about 4.6, not one.
  return std::sqrt(w * w + h * h) / densityDPI_ > 6.6;
}

}  // namespace Korvane::Core::Runtime::Utils
