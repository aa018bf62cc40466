// SPDX-License-Identifier: MIT
// The Android bridge: calls methods on platform (Java) objects and reads their fields.
//
//   auto& bridge = Engine::Android::Current();
//   JavaObject player = bridge.FindClass(Engine::Android::kPlayerClass);
//   JavaObject activity = bridge.GetStaticObject(player, "currentActivity");
//   JavaObject vibrator = bridge.CallObject(activity, "getSystemService", {std::string("vibrator")});
//   bridge.Call(vibrator, "vibrate", {std::int64_t{200}});
//
// Objects are opaque handles owned by the bridge; Release gives one back. A failing platform call
// (a missing class, method or field, a bad argument) throws JavaException.
//
// Three bridges exist: the desktop one (the default; there is no Android on the desktop), the
// recording fake for tests, and whatever a device back end installs with SetCurrent.
//
// The desktop bridge knows the few platform objects the library reaches — the player class and
// its current activity, the window manager, its default display, "android.util.DisplayMetrics"
// (every field reads 0) and the "vibrator" system service — and throws JavaException for
// anything else. Its vibrator drives the installed RumbleDevice (a game controller through the
// SDL back end): "vibrate"(ms) rumbles for that long, "vibrate"(pattern, repeat) plays the
// pattern over the following frames (off, on, off, on, ... milliseconds; `repeat` is the index
// to loop from, -1 for none), "cancel" stops. Without a device the vibrator does nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine::Android {

// The engine's Android player class, whose static `currentActivity` is the running activity.
inline constexpr std::string_view kPlayerClass = "org.cogsong.engine.CogsongPlayer";

class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A platform object or class held by the bridge; handle 0 is no object (Java null).
struct JavaObject {
  std::uint32_t handle = 0;
  explicit operator bool() const { return handle != 0; }
  friend bool operator==(const JavaObject&, const JavaObject&) = default;
};

// An argument of a platform method: boolean, int, long, float, String, long[] or an object.
using JavaArg = std::variant<bool, std::int32_t, std::int64_t, float, std::string, std::vector<std::int64_t>, JavaObject>;
using JavaArgs = std::vector<JavaArg>;

// "true", "3", "3L", "2.5f", "\"text\"", "[0L, 100L]", "#4" (an object handle).
std::string Describe(const JavaArg& arg);

class Bridge {
 public:
  virtual ~Bridge() = default;
  virtual JavaObject FindClass(std::string_view className) = 0;
  virtual JavaObject GetStaticObject(JavaObject cls, std::string_view field) = 0;
  virtual JavaObject NewObject(std::string_view className, const JavaArgs& args = {}) = 0;
  // A method returning an object, and one returning nothing (void, or a result nobody reads).
  virtual JavaObject CallObject(JavaObject target, std::string_view method, const JavaArgs& args = {}) = 0;
  virtual void Call(JavaObject target, std::string_view method, const JavaArgs& args = {}) = 0;
  virtual std::int32_t GetIntField(JavaObject target, std::string_view field) = 0;
  virtual float GetFloatField(JavaObject target, std::string_view field) = 0;
  virtual void Release(JavaObject object) = 0;
};

// The bridge in use: the desktop bridge unless another was installed.
Bridge& Current();
// Installs a bridge (not owned); nullptr restores the desktop bridge.
void SetCurrent(Bridge* bridge);

// Installs a bridge for the life of the scope.
class ScopedBridge {
 public:
  explicit ScopedBridge(Bridge& bridge);
  ~ScopedBridge();
  ScopedBridge(const ScopedBridge&) = delete;
  ScopedBridge& operator=(const ScopedBridge&) = delete;

 private:
  Bridge* previous_;
};

// What the desktop vibrator drives.
class RumbleDevice {
 public:
  virtual ~RumbleDevice() = default;
  // Rumbles for that long (a new rumble replaces a running one).
  virtual void Rumble(std::uint32_t milliseconds) = 0;
  virtual void Stop() = 0;
};
// Installs the desktop vibrator's device (not owned); nullptr: the vibrator does nothing.
void SetRumbleDevice(RumbleDevice* device);
RumbleDevice* GetRumbleDevice();

// A test bridge that records every call in order and answers from what the test set up: object
// calls return fresh handles (#1, #2, ... in call order), fields read the values set with
// SetField (0 otherwise), and a method named in FailOn throws JavaException.
class RecordingBridge final : public Bridge {
 public:
  JavaObject FindClass(std::string_view className) override;
  JavaObject GetStaticObject(JavaObject cls, std::string_view field) override;
  JavaObject NewObject(std::string_view className, const JavaArgs& args = {}) override;
  JavaObject CallObject(JavaObject target, std::string_view method, const JavaArgs& args = {}) override;
  void Call(JavaObject target, std::string_view method, const JavaArgs& args = {}) override;
  std::int32_t GetIntField(JavaObject target, std::string_view field) override;
  float GetFloatField(JavaObject target, std::string_view field) override;
  void Release(JavaObject object) override;

  // Answers reads of `field` on any object (an int field reads the value truncated).
  void SetField(std::string field, double value);
  void FailOn(std::string method);

  // One line per call, e.g. `CallObject(#2, getSystemService, "vibrator") -> #3`,
  // `Call(#3, vibrate, 200L)`, `GetIntField(#5, densityDpi) -> 420`, `Release(#5)`.
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  JavaObject Next();
  void CheckFail(std::string_view method) const;

  std::vector<std::string> calls_;
  std::vector<std::pair<std::string, double>> fields_;
  std::vector<std::string> failing_;
  std::uint32_t nextHandle_ = 1;
};

}  // namespace Engine::Android
