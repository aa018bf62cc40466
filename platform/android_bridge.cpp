// SPDX-License-Identifier: MIT
#include "platform/android_bridge.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <numeric>

#include "platform/frame.h"

namespace Engine::Android {

namespace {

// Gives the shortest digits that read back as the same float, whatever the locale: 0.1f becomes
// "0.1f" and 1.0f becomes "1f".
std::string FloatText(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, res.ptr) + "f";
}

// The handle number lets a logged use of an object be matched with the logged call that returned
// it.
std::string ObjectText(JavaObject o) {
  if (!o) return "null";
  std::string text(1, '#');
  text += std::to_string(o.handle);
  return text;
}

// Every argument brings its own leading comma, because the callers have already written a class or
// method name. An empty list therefore adds nothing.
std::string ArgsText(const JavaArgs& args) {
  std::string out;
  for (const JavaArg& a : args) out += ", " + Describe(a);
  return out;
}

// Borrowed, not owned: whoever sets it must clear it before the device goes away. Null means there
// is nothing to rumble, and each use checks for that.
RumbleDevice* g_rumble = nullptr;

// Plays a vibration pattern on the rumble device over the following frames: entries alternate
// between off and on durations in milliseconds, starting with off; from the end it loops back to
// `repeat` unless that is -1.
class PatternPlayer {
 public:
  // `repeat` must be -1 or a valid index into the pattern; DesktopBridge::Call checks this first,
  // since the sum below starts at that position. The pattern is taken by value because its entries
  // are adjusted.
  void Start(std::vector<std::int64_t> pattern, std::int32_t repeat) {
    Stop();
    if (pattern.empty()) return;
    // Must come before the sum: a loop whose entries add up to a negative time would keep Advance
    // from ever finishing.
    for (auto& ms : pattern) ms = std::max<std::int64_t>(ms, 0);
    // A loop that lasts no time at all would never let a frame pass: play it once instead.
    if (repeat >= 0 && std::accumulate(pattern.begin() + repeat, pattern.end(), std::int64_t{0}) == 0) repeat = -1;
    pattern_ = std::move(pattern);
    repeat_ = repeat;
    index_ = 0;
    remaining_ = static_cast<double>(pattern_[0]);
    active_ = true;
    // Re-added at every start, so that a cleared hook list cannot leave a pattern stalled.
    hook_ = Frame::AddHook(FramePhase::Animate, [this](float dt) { Advance(static_cast<double>(dt) * 1000.0); });
    // Handles a pattern that begins with 0 right away: {0, 200} starts its buzz during this call,
    // not at the next frame. It runs after the hook is stored because a pattern such as {0} ends
    // here, and Stop must find the hook to remove it.
    Advance(0);
  }

  // Ends only the schedule; a buzz already sent to the device runs on unless the caller stops the
  // device too. A second call changes nothing.
  void Stop() {
    active_ = false;
    if (hook_) Frame::RemoveHook(hook_);
    hook_ = 0;
  }

 private:
  // Time left over from one entry is charged to the next, so frame lengths do not make the pattern
  // drift. With {0, 100, 50, 100}, a 160 ms frame right after the start takes the remaining 100 to
  // -60, the pause lifts it to -10, and the last buzz starts with 90 ms left to count.
  void Advance(double elapsedMs) {
    if (!active_) return;
    remaining_ -= elapsedMs;
    while (active_ && remaining_ <= 0) {
      ++index_;
      if (index_ >= pattern_.size()) {
        if (repeat_ < 0) {
          Stop();
          return;
        }
        index_ = static_cast<std::size_t>(repeat_);
      }
      const std::int64_t ms = pattern_[index_];
      // The index in the pattern, not the number of entries played, decides between on and off, so
      // a loop back to index 1 starts with a buzz. Longer durations are capped at what the
      // device's 32-bit argument can hold.
      if (index_ % 2 == 1 && ms > 0 && g_rumble)
        g_rumble->Rumble(static_cast<std::uint32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::uint32_t>::max())));
      remaining_ += static_cast<double>(ms);
    }
  }

  std::vector<std::int64_t> pattern_;
  std::int32_t repeat_ = -1;
  std::size_t index_ = 0;
  // Milliseconds until the entry at index_ ends; zero or less means it is time to move on.
  double remaining_ = 0;
  bool active_ = false;
  int hook_ = 0;
};

// The desktop: no Android, only stand-ins for the objects the library reaches.
class DesktopBridge final : public Bridge {
 public:
  JavaObject FindClass(std::string_view className) override {
    if (className == kPlayerClass) return Make(Kind::PlayerClass);
    throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
  }

  JavaObject GetStaticObject(JavaObject cls, std::string_view field) override {
    if (KindOf(cls) == Kind::PlayerClass && field == "currentActivity") return Make(Kind::Activity);
    throw NoField(field);
  }

  JavaObject NewObject(std::string_view className, const JavaArgs& args) override {
    if (className == "android.util.DisplayMetrics" && args.empty()) return Make(Kind::DisplayMetrics);
    throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
  }

  JavaObject CallObject(JavaObject target, std::string_view method, const JavaArgs& args) override {
    // Looked up before the method name is examined, so a null or released target is reported as
    // such and not as a missing method.
    const Kind kind = KindOf(target);
    if (kind == Kind::Activity && method == "getWindowManager" && args.empty()) return Make(Kind::WindowManager);
    if (kind == Kind::WindowManager && method == "getDefaultDisplay" && args.empty()) return Make(Kind::Display);
    if (kind == Kind::Activity && method == "getSystemService" && args.size() == 1) {
      const auto* name = std::get_if<std::string>(&args[0]);
      if (!name) throw NoMethod(method);
      // An unknown service is Java null, as on a device.
      return *name == "vibrator" ? Make(Kind::Vibrator) : JavaObject{};
    }
    throw NoMethod(method);
  }

  void Call(JavaObject target, std::string_view method, const JavaArgs& args) override {
    const Kind kind = KindOf(target);
    if (kind == Kind::Display && method == "getMetrics" && args.size() == 1) {
      const auto* metrics = std::get_if<JavaObject>(&args[0]);
      // A desktop display has no figures: the metrics stay 0.
      if (metrics && KindOf(*metrics) == Kind::DisplayMetrics) return;
    }
    if (kind == Kind::Vibrator) {
      // The argument must be held as a 64-bit integer. A 32-bit duration matches no branch and
      // ends in NoSuchMethodError, which is why callers have to pass the exact type.
      if (method == "vibrate" && args.size() == 1 && std::holds_alternative<std::int64_t>(args[0])) {
        pattern_.Stop();
        const std::int64_t ms = std::get<std::int64_t>(args[0]);
        // A duration of zero or less still ends the running pattern above but starts no buzz.
        if (ms > 0 && g_rumble)
          g_rumble->Rumble(static_cast<std::uint32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::uint32_t>::max())));
        return;
      }
      if (method == "vibrate" && args.size() == 2 && std::holds_alternative<std::vector<std::int64_t>>(args[0]) &&
          std::holds_alternative<std::int32_t>(args[1])) {
        const auto& pattern = std::get<std::vector<std::int64_t>>(args[0]);
        const std::int32_t repeat = std::get<std::int32_t>(args[1]);
        // The size is cast to a signed type so that -1 compares as less than it. An empty pattern
        // passes only with -1, as 0 is already out of range.
        if (repeat < -1 || repeat >= static_cast<std::int32_t>(pattern.size()))
          throw JavaException("java.lang.ArrayIndexOutOfBoundsException: repeat " + std::to_string(repeat));
        // Cuts a buzz still in progress, which would otherwise sound through the new pattern's
        // opening pause.
        if (g_rumble) g_rumble->Stop();
        pattern_.Start(pattern, repeat);
        return;
      }
      if (method == "cancel" && args.empty()) {
        // Both stops are needed: this one prevents later entries from starting, the next one
        // silences the current buzz.
        pattern_.Stop();
        if (g_rumble) g_rumble->Stop();
        return;
      }
    }
    throw NoMethod(method);
  }

  std::int32_t GetIntField(JavaObject target, std::string_view field) override {
    CheckMetricsField(target, field);
    return 0;
  }

  float GetFloatField(JavaObject target, std::string_view field) override {
    CheckMetricsField(target, field);
    return 0.0f;
  }

  // An unknown handle is ignored here, but using a handle after its release makes KindOf throw.
  void Release(JavaObject object) override { objects_.erase(object.handle); }

 private:
  enum class Kind { None, PlayerClass, Activity, WindowManager, Display, DisplayMetrics, Vibrator };

  // Numbers count upward and are not handed out again on release, so a stale handle is recognised
  // instead of reaching a newer object. Every call adds an entry that stays until Release.
  JavaObject Make(Kind kind) {
    const std::uint32_t h = next_++;
    objects_[h] = kind;
    return JavaObject{h};
  }
  Kind KindOf(JavaObject o) const {
    auto it = objects_.find(o.handle);
    if (it == objects_.end()) {
      if (!o) throw JavaException("java.lang.NullPointerException");
      throw JavaException("java.lang.IllegalStateException: released or unknown object #" + std::to_string(o.handle));
    }
    return it->second;
  }
  void CheckMetricsField(JavaObject target, std::string_view field) const {
    static constexpr std::string_view kFields[] = {"density", "densityDpi", "heightPixels", "widthPixels",
                                                   "scaledDensity", "xdpi", "ydpi"};
    if (KindOf(target) != Kind::DisplayMetrics || std::find(std::begin(kFields), std::end(kFields), field) == std::end(kFields))
      throw NoField(field);
  }
  static JavaException NoMethod(std::string_view method) {
    return JavaException("java.lang.NoSuchMethodError: " + std::string(method));
  }
  static JavaException NoField(std::string_view field) {
    return JavaException("java.lang.NoSuchFieldError: " + std::string(field));
  }

  std::map<std::uint32_t, Kind> objects_;
  std::uint32_t next_ = 1;
  PatternPlayer pattern_;
};

// Never destroyed: a pattern's frame hook may still point at it when statics go away.
DesktopBridge& Desktop() {
  static auto* bridge = new DesktopBridge();
  return *bridge;
}

// Borrowed; null selects the desktop bridge.
Bridge* g_current = nullptr;

}  // namespace

// The suffixes keep types apart in the text: a 64-bit 200 reads "200L", a 32-bit one "200", and a
// pattern "[0L, 200L]". A new kind of argument needs its own overload here, or it fails to compile
// or is converted into an existing one.
std::string Describe(const JavaArg& arg) {
  struct {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(std::int64_t l) const { return std::to_string(l) + "L"; }
    std::string operator()(float f) const { return FloatText(f); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const std::vector<std::int64_t>& v) const {
      std::string out = "[";
      for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]) + "L";
      return out + "]";
    }
    std::string operator()(JavaObject o) const { return ObjectText(o); }
  } visitor;
  return std::visit(visitor, arg);
}

Bridge& Current() { return g_current ? *g_current : Desktop(); }
void SetCurrent(Bridge* bridge) { g_current = bridge; }

// Remembers the bridge in force so that scopes can nest; they must end in reverse order, and the
// given bridge must outlive its scope.
ScopedBridge::ScopedBridge(Bridge& bridge) : previous_(g_current) { g_current = &bridge; }
ScopedBridge::~ScopedBridge() { g_current = previous_; }

// Only swaps the pointer: a running pattern carries on and sends its next buzz to the new device.
void SetRumbleDevice(RumbleDevice* device) { g_rumble = device; }
RumbleDevice* GetRumbleDevice() { return g_rumble; }

// ---------------------------------------------------------------- RecordingBridge

JavaObject RecordingBridge::Next() { return JavaObject{nextHandle_++}; }

// Consulted by CallObject and Call alone, so a class or field name given to FailOn has no effect.
void RecordingBridge::CheckFail(std::string_view method) const {
  if (std::find(failing_.begin(), failing_.end(), method) != failing_.end())
    throw JavaException("java.lang.NoSuchMethodError: " + std::string(method));
}

JavaObject RecordingBridge::FindClass(std::string_view className) {
  JavaObject o = Next();
  calls_.push_back("FindClass(" + std::string(className) + ") -> " + ObjectText(o));
  return o;
}

JavaObject RecordingBridge::GetStaticObject(JavaObject cls, std::string_view field) {
  JavaObject o = Next();
  calls_.push_back("GetStaticObject(" + ObjectText(cls) + ", " + std::string(field) + ") -> " + ObjectText(o));
  return o;
}

JavaObject RecordingBridge::NewObject(std::string_view className, const JavaArgs& args) {
  JavaObject o = Next();
  calls_.push_back("NewObject(" + std::string(className) + ArgsText(args) + ") -> " + ObjectText(o));
  return o;
}

JavaObject RecordingBridge::CallObject(JavaObject target, std::string_view method, const JavaArgs& args) {
  const std::string call = "CallObject(" + ObjectText(target) + ", " + std::string(method) + ArgsText(args) + ")";
  // Logged before the failure check, so a failing call still shows up, without the " -> " part,
  // and uses up no handle.
  calls_.push_back(call);
  CheckFail(method);
  JavaObject o = Next();
  calls_.back() += " -> " + ObjectText(o);
  return o;
}

void RecordingBridge::Call(JavaObject target, std::string_view method, const JavaArgs& args) {
  calls_.push_back("Call(" + ObjectText(target) + ", " + std::string(method) + ArgsText(args) + ")");
  CheckFail(method);
}

std::int32_t RecordingBridge::GetIntField(JavaObject target, std::string_view field) {
  std::int32_t value = 0;
  // The loop runs to the end, so the value set last for a name wins; a name never set reads as 0.
  // The fraction is cut off: 2.75 reads as 2.
  for (const auto& [name, v] : fields_)
    if (name == field) value = static_cast<std::int32_t>(v);
  calls_.push_back("GetIntField(" + ObjectText(target) + ", " + std::string(field) + ") -> " + std::to_string(value));
  return value;
}

float RecordingBridge::GetFloatField(JavaObject target, std::string_view field) {
  float value = 0.0f;
  for (const auto& [name, v] : fields_)
    if (name == field) value = static_cast<float>(v);
  calls_.push_back("GetFloatField(" + ObjectText(target) + ", " + std::string(field) + ") -> " + FloatText(value));
  return value;
}

// Only logs the release; no handle is invalidated.
void RecordingBridge::Release(JavaObject object) { calls_.push_back("Release(" + ObjectText(object) + ")"); }

void RecordingBridge::SetField(std::string field, double value) { fields_.emplace_back(std::move(field), value); }

void RecordingBridge::FailOn(std::string method) { failing_.push_back(std::move(method)); }

}  // namespace Engine::Android
