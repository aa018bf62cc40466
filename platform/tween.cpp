#include "platform/tween.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/audio.h"
#include "platform/flat_map.h"
#include "platform/frame.h"
#include "platform/object.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace Engine {

namespace {

// Frame steps are sums of float seconds; a loop or delay that ends within this much of a step
// counts as ended, so that 12 steps of 1/60 s finish a 0.2 s tween.
constexpr double kTimeEpsilon = 1e-6;
constexpr std::size_t kInitialSlots = 256;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

enum class Kind : std::uint8_t { Rotate, Color, Volume, Float };
enum class Phase : std::uint8_t { Free, Waiting, Running, Dead };

struct Slot {
  std::uint32_t generation = 0;
  Phase phase = Phase::Free;
  Kind kind = Kind::Float;

  // Identity and liveness. Tweens of one target are linked in start order (Kill and IsTweening
  // walk only them); a slot leaves its target's chain when it is freed.
  const void* target = nullptr;
  std::uint32_t prevOfTarget = kNone;
  std::uint32_t nextOfTarget = kNone;
  const Object* owner = nullptr;  // the target as a scene object, when it is one
  int ownerId = 0;
  const Object* link = nullptr;
  int linkId = 0;
  Transform* transform = nullptr;
  Material* material = nullptr;
  AudioSource* source = nullptr;
  std::function<float()> getter;
  std::function<void(float)> setter;
  std::function<void()> onComplete;

  // Settings.
  RotateMode mode = RotateMode::Fast;
  Ease ease = Tweens::kDefaultEase;
  LoopType loopType = LoopType::Restart;
  bool speedBased = false;
  int loops = 1;  // -1: endless
  double delay = 0;
  float durationArg = 0;  // seconds, or a speed when speedBased

  // Course.
  bool begun = false;
  double delayElapsed = 0;
  double elapsed = 0;  // within the current loop
  double duration = 0;
  std::int64_t completedLoops = 0;
  std::int64_t startAdvance = 0;  // loops the start value has been moved on by (Incremental)

  // Values. Rotation: LocalAxisAdd composes quaternions, the other modes lerp Euler angles.
  Vec3 endVec{};
  Quat rotStart{};
  Quat rotLoop{};  // Euler(endVec): one loop of LocalAxisAdd
  Vec3 eulerStart{};
  Vec3 eulerChange{};
  ColorRGBA colorStart{};
  ColorRGBA colorEnd{};
  float floatStart = 0;
  float floatEnd = 0;
};

struct Chain {
  std::uint32_t head = kNone;
  std::uint32_t tail = kNone;
};

struct State {
  std::deque<Slot> slots;  // a deque: references stay valid while callbacks start tweens
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> order;  // live tweens (and dead ones not yet swept) by start order
  FlatMap<const void*, Chain> byTarget;  // each target's tweens, live or not yet swept
  int active = 0;
  int dead = 0;  // dead slots not yet swept
  int busy = 0;  // inside Step or a batch Kill: sweeping waits
  int hookId = 0;
};

State& S() {
  static State s;
  return s;
}

bool IsLive(const Slot& s) { return s.phase == Phase::Waiting || s.phase == Phase::Running; }

void Grow() {
  State& st = S();
  const std::size_t old = st.slots.size();
  const std::size_t add = std::max(kInitialSlots, old);
  st.slots.resize(old + add);
  st.freeSlots.reserve(old + add);
  st.order.reserve(old + add);
  for (std::size_t i = old + add; i > old; --i) st.freeSlots.push_back(static_cast<std::uint32_t>(i - 1));
}

void Link(std::uint32_t idx) {
  State& st = S();
  Slot& s = st.slots[idx];
  s.prevOfTarget = s.nextOfTarget = kNone;
  if (!s.target) return;
  Chain& c = st.byTarget[s.target];
  if (c.tail == kNone) {
    c.head = c.tail = idx;
    return;
  }
  st.slots[c.tail].nextOfTarget = idx;
  s.prevOfTarget = c.tail;
  c.tail = idx;
}

void Unlink(std::uint32_t idx) {
  State& st = S();
  Slot& s = st.slots[idx];
  if (!s.target) return;
  Chain* c = st.byTarget.Find(s.target);
  if (!c) return;
  if (s.prevOfTarget != kNone) st.slots[s.prevOfTarget].nextOfTarget = s.nextOfTarget;
  else c->head = s.nextOfTarget;
  if (s.nextOfTarget != kNone) st.slots[s.nextOfTarget].prevOfTarget = s.prevOfTarget;
  else c->tail = s.prevOfTarget;
  if (c->head == kNone) st.byTarget.Erase(s.target);
  s.prevOfTarget = s.nextOfTarget = kNone;
}

// Frees the dead slots: one pass over the start order. It runs after each frame's step, and
// before that only when the dead outnumber the live (a restart killing a whole board's
// tweens), so that its cost per tween stays constant.
void Sweep() {
  State& st = S();
  if (st.busy > 0 || st.dead == 0) return;
  st.dead = 0;
  std::size_t w = 0;
  for (std::size_t r = 0; r < st.order.size(); ++r) {
    const std::uint32_t idx = st.order[r];
    Slot& s = st.slots[idx];
    if (s.phase == Phase::Dead) {
      Unlink(idx);
      s.phase = Phase::Free;
      s.target = nullptr;
      s.getter = nullptr;
      s.setter = nullptr;
      s.onComplete = nullptr;
      st.freeSlots.push_back(idx);
    } else {
      st.order[w++] = idx;
    }
  }
  st.order.resize(w);
}

void SweepIfCrowded() {
  State& st = S();
  if (st.dead > 64 && st.dead > st.active) Sweep();
}

struct BusyScope {
  BusyScope() { ++S().busy; }
  ~BusyScope() {
    --S().busy;
    SweepIfCrowded();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

void MarkDead(Slot& s) {
  if (!IsLive(s)) return;
  s.phase = Phase::Dead;
  s.onComplete = nullptr;
  --S().active;
  ++S().dead;
}

bool TargetAlive(const Slot& s) {
  if (s.owner && !Object::IsAlive(s.ownerId, s.owner)) return false;
  if (s.link && !Object::IsAlive(s.linkId, s.link)) return false;
  return true;
}

void EnsureHook() {
  State& st = S();
  if (st.hookId != 0 && Frame::HasHook(st.hookId)) return;
  st.hookId = Frame::AddHook(FramePhase::Animate, [](float) { Tweens::Step(Time::deltaTime()); });
}

Quat Normalized(const Quat& q) {
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (n < 1e-12f) return Quat::Identity();
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Quat Pow(Quat q, std::int64_t n) {
  Quat r = Quat::Identity();
  while (n > 0) {
    if (n & 1) r = Normalized(r * q);
    q = Normalized(q * q);
    n >>= 1;
  }
  return r;
}

float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  return r;
}

ColorRGBA ColorAdd(const ColorRGBA& a, const ColorRGBA& b, float k) {
  return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k, a.a + b.a * k};
}
ColorRGBA ColorSub(const ColorRGBA& a, const ColorRGBA& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }

float ReadFloat(Slot& s) { return s.kind == Kind::Volume ? s.source->volume() : s.getter(); }
void WriteFloat(Slot& s, float v) {
  if (s.kind == Kind::Volume)
    s.source->volume(v);
  else
    s.setter(v);
}

// Takes the start values and fixes the loop duration. May run user code (a getter).
void Begin(Slot& s) {
  s.begun = true;
  s.phase = Phase::Running;
  double distance = 0;
  switch (s.kind) {
    case Kind::Rotate:
      if (s.mode == RotateMode::LocalAxisAdd) {
        s.rotStart = s.transform->localRotation();
        s.rotLoop = Quat::Euler(s.endVec);
        s.eulerChange = s.endVec;
      } else {
        s.eulerStart = s.transform->localEulerAngles();
        if (s.mode == RotateMode::Fast)
          s.eulerChange = {DeltaAngle(s.eulerStart.x, s.endVec.x), DeltaAngle(s.eulerStart.y, s.endVec.y),
                           DeltaAngle(s.eulerStart.z, s.endVec.z)};
        else
          s.eulerChange = s.endVec - s.eulerStart;
      }
      distance = s.eulerChange.Length();
      break;
    case Kind::Color: {
      s.colorStart = s.material->color;
      const ColorRGBA d = ColorSub(s.colorEnd, s.colorStart);
      distance = std::max({std::fabs(d.r), std::fabs(d.g), std::fabs(d.b), std::fabs(d.a)});
      break;
    }
    case Kind::Volume:
    case Kind::Float:
      s.floatStart = ReadFloat(s);
      distance = std::fabs(s.floatEnd - s.floatStart);
      break;
  }
  if (!s.speedBased)
    s.duration = s.durationArg;
  else if (distance <= 0)
    s.duration = 0;
  else if (s.durationArg <= 0)
    s.duration = std::numeric_limits<double>::infinity();
  else
    s.duration = distance / s.durationArg;
}

// Moves the start value on by n loops (Incremental).
void AdvanceStart(Slot& s, std::int64_t n) {
  if (n <= 0) return;
  s.startAdvance += n;
  const float k = static_cast<float>(n);
  switch (s.kind) {
    case Kind::Rotate:
      if (s.mode == RotateMode::LocalAxisAdd) {
        s.rotStart = Normalized(s.rotStart * Pow(s.rotLoop, n));
      } else {
        const Vec3 e = s.eulerStart + s.eulerChange * k;
        s.eulerStart = {Wrap360(e.x), Wrap360(e.y), Wrap360(e.z)};
      }
      break;
    case Kind::Color: {
      const ColorRGBA change = ColorSub(s.colorEnd, s.colorStart);
      s.colorStart = ColorAdd(s.colorStart, change, k);
      s.colorEnd = ColorAdd(s.colorEnd, change, k);
      break;
    }
    case Kind::Volume:
    case Kind::Float: {
      const float change = s.floatEnd - s.floatStart;
      s.floatStart += change * k;
      s.floatEnd += change * k;
      break;
    }
  }
}

// Writes the value at linear progress p of the current loop. May run user code (a setter).
void ApplyAt(Slot& s, double p) {
  const float e = Easing::Evaluate(s.ease, static_cast<float>(p));
  switch (s.kind) {
    case Kind::Rotate:
      if (s.mode == RotateMode::LocalAxisAdd)
        s.transform->localRotation(Normalized(s.rotStart * Quat::Euler(s.eulerChange * e)));
      else
        s.transform->localRotation(Quat::Euler(s.eulerStart + s.eulerChange * e));
      break;
    case Kind::Color:
      // The end is written as given, not recomputed, so that a finished fade is exact.
      s.material->color = e == 1.0f ? s.colorEnd : ColorRGBA::Lerp(s.colorStart, s.colorEnd, e);
      break;
    case Kind::Volume:
    case Kind::Float:
      WriteFloat(s, e == 1.0f ? s.floatEnd : s.floatStart + (s.floatEnd - s.floatStart) * e);
      break;
  }
}

// The value at the end of the last loop.
void ApplyFinal(Slot& s) {
  if (s.loopType == LoopType::Incremental && s.loops > 1) AdvanceStart(s, (s.loops - 1) - s.startAdvance);
  s.completedLoops = std::max<std::int64_t>(s.loops, 1);
  ApplyAt(s, 1.0);
}

void Complete(Slot& s) {
  std::function<void()> cb = std::move(s.onComplete);
  MarkDead(s);
  if (cb) cb();  // after this, s may be reused by nothing until the sweep, but is not touched
}

void Advance(Slot& s, double dt) {
  if (!TargetAlive(s)) {
    MarkDead(s);
    return;
  }
  if (!s.begun) {
    if (s.delayElapsed + dt + kTimeEpsilon < s.delay) {
      s.delayElapsed += dt;
      return;
    }
    dt = std::max(0.0, dt - (s.delay - s.delayElapsed));
    s.delayElapsed = s.delay;
    Begin(s);
    if (!IsLive(s)) return;
  }
  s.elapsed += dt;

  if (s.duration <= 0) {
    if (s.loops < 0) {
      ApplyAt(s, 1.0);  // endless and instant: rests at the end of its first loop
      return;
    }
    ApplyFinal(s);
    if (IsLive(s)) Complete(s);
    return;
  }
  if (!std::isfinite(s.duration)) {
    ApplyAt(s, 0.0);
    return;
  }
  if (s.elapsed + kTimeEpsilon >= s.duration) {
    std::int64_t whole = static_cast<std::int64_t>(std::floor((s.elapsed + kTimeEpsilon) / s.duration));
    if (s.loops >= 0 && s.completedLoops + whole >= std::max(s.loops, 1)) {
      ApplyFinal(s);
      if (IsLive(s)) Complete(s);
      return;
    }
    s.completedLoops += whole;
    s.elapsed = std::max(0.0, s.elapsed - static_cast<double>(whole) * s.duration);
    if (s.loopType == LoopType::Incremental) AdvanceStart(s, whole);
  }
  ApplyAt(s, s.elapsed / s.duration);
}

void KillSlot(Slot& s, bool complete) {
  if (!IsLive(s)) return;
  if (complete && s.loops >= 0 && TargetAlive(s)) {
    if (!s.begun) {
      Begin(s);
      if (!IsLive(s)) return;
    }
    ApplyFinal(s);
    if (IsLive(s)) Complete(s);
    return;
  }
  MarkDead(s);
}

void CheckDuration(float duration) {
  if (!std::isfinite(duration) || duration < 0)
    throw std::invalid_argument("Tween duration must be a finite number of seconds >= 0");
}

}  // namespace

struct TweenAccess {
  static Tween Start(Kind kind, const void* target, float duration, Slot*& out) {
    CheckDuration(duration);
    EnsureHook();
    State& st = S();
    if (st.freeSlots.empty() && st.busy == 0) Sweep();
    if (st.freeSlots.empty()) Grow();
    const std::uint32_t idx = st.freeSlots.back();
    st.freeSlots.pop_back();
    Slot& s = st.slots[idx];
    std::uint32_t gen = s.generation + 1;
    if (gen == 0) gen = 1;
    s = Slot{};
    s.generation = gen;
    s.phase = Phase::Waiting;
    s.kind = kind;
    s.target = target;
    s.durationArg = duration;
    Link(idx);
    st.order.push_back(idx);
    ++st.active;
    out = &s;
    return Tween(idx, gen);
  }
  static Slot* Find(const Tween& t) {
    State& st = S();
    if (t.generation_ == 0 || t.slot_ >= st.slots.size()) return nullptr;
    Slot& s = st.slots[t.slot_];
    return s.generation == t.generation_ && IsLive(s) ? &s : nullptr;
  }
};

// --- Tween handle ---

Tween Tween::SetEase(Ease ease) {
  if (Slot* s = TweenAccess::Find(*this)) s->ease = ease;
  return *this;
}

Tween Tween::SetDelay(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) throw std::invalid_argument("Tween delay must be >= 0 seconds");
  if (Slot* s = TweenAccess::Find(*this); s && !s->begun) s->delay = seconds;
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) {
  if (loops < -1) throw std::invalid_argument("Tween loops must be -1 (endless) or >= 0");
  if (Slot* s = TweenAccess::Find(*this)) {
    s->loops = loops == 0 ? 1 : loops;
    s->loopType = type;
  }
  return *this;
}

Tween Tween::SetSpeedBased(bool speedBased) {
  if (Slot* s = TweenAccess::Find(*this); s && !s->begun) s->speedBased = speedBased;
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) {
  if (Slot* s = TweenAccess::Find(*this)) s->onComplete = std::move(callback);
  return *this;
}

Tween Tween::SetLink(const Object* owner) {
  if (Slot* s = TweenAccess::Find(*this)) {
    s->link = owner;
    s->linkId = owner ? owner->GetInstanceID() : 0;
  }
  return *this;
}

bool Tween::IsActive() const { return TweenAccess::Find(*this) != nullptr; }

int Tween::CompletedLoops() const {
  const Slot* s = TweenAccess::Find(*this);
  return s ? static_cast<int>(std::min<std::int64_t>(s->completedLoops, INT_MAX)) : 0;
}

void Tween::Kill(bool complete) {
  if (Slot* s = TweenAccess::Find(*this)) {
    BusyScope scope;
    KillSlot(*s, complete);
  }
}

// --- Starting ---

namespace Tweens {

Tween LocalRotate(Transform* target, const Vec3& endValue, float duration, RotateMode mode) {
  if (!target) throw std::invalid_argument("Tweens::LocalRotate: null transform");
  Slot* s = nullptr;
  Tween t = TweenAccess::Start(Kind::Rotate, target, duration, s);
  s->transform = target;
  s->owner = target;
  s->ownerId = target->GetInstanceID();
  s->mode = mode;
  s->endVec = endValue;
  return t;
}

Tween Color(Material* target, const ColorRGBA& endValue, float duration) {
  if (!target) throw std::invalid_argument("Tweens::Color: null material");
  Slot* s = nullptr;
  Tween t = TweenAccess::Start(Kind::Color, target, duration, s);
  s->material = target;
  s->colorEnd = endValue;
  return t;
}

Tween Color(Renderer* renderer, const ColorRGBA& endValue, float duration) {
  if (!renderer) throw std::invalid_argument("Tweens::Color: null renderer");
  Material* m = renderer->material();
  Slot* s = nullptr;
  Tween t = TweenAccess::Start(Kind::Color, m, duration, s);
  s->material = m;
  s->colorEnd = endValue;
  s->owner = renderer;
  s->ownerId = renderer->GetInstanceID();
  return t;
}

Tween Volume(AudioSource* target, float endValue, float duration) {
  if (!target) throw std::invalid_argument("Tweens::Volume: null audio source");
  Slot* s = nullptr;
  Tween t = TweenAccess::Start(Kind::Volume, target, duration, s);
  s->source = target;
  s->owner = target;
  s->ownerId = target->GetInstanceID();
  s->floatEnd = endValue;
  return t;
}

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
         const void* target) {
  if (!getter || !setter) throw std::invalid_argument("Tweens::To: null getter or setter");
  Slot* s = nullptr;
  Tween t = TweenAccess::Start(Kind::Float, target, duration, s);
  s->getter = std::move(getter);
  s->setter = std::move(setter);
  s->floatEnd = endValue;
  return t;
}

// --- Control ---

int Kill(const void* target, bool complete) {
  if (!target) return 0;
  State& st = S();
  const Chain* c = st.byTarget.Find(target);
  if (!c) return 0;
  BusyScope scope;  // nothing leaves the chain while it is walked
  int n = 0;
  // Tweens that callbacks below start on this target join the chain after `last`: spared.
  const std::uint32_t last = c->tail;
  for (std::uint32_t idx = c->head; idx != kNone;) {
    Slot& s = st.slots[idx];
    if (IsLive(s)) {
      KillSlot(s, complete);
      ++n;
    }
    if (idx == last) break;
    idx = s.nextOfTarget;
  }
  return n;
}

bool IsTweening(const void* target) {
  if (!target) return false;
  State& st = S();
  const Chain* c = st.byTarget.Find(target);
  for (std::uint32_t idx = c ? c->head : kNone; idx != kNone; idx = st.slots[idx].nextOfTarget) {
    const Slot& s = st.slots[idx];
    if (IsLive(s) && TargetAlive(s)) return true;
  }
  return false;
}

int ActiveCount() { return S().active; }

void Clear() {
  State& st = S();
  {
    BusyScope scope;
    for (std::uint32_t idx : st.order) MarkDead(st.slots[idx]);
  }
  Sweep();
}

void Step(float dt) {
  State& st = S();
  {
    BusyScope scope;
    const std::size_t count = st.order.size();  // tweens started during the step wait a frame
    for (std::size_t k = 0; k < count; ++k) {
      Slot& s = st.slots[st.order[k]];
      if (IsLive(s)) Advance(s, static_cast<double>(dt));
    }
  }
  Sweep();
}

}  // namespace Tweens

}  // namespace Engine
