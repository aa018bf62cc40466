// SPDX-License-Identifier: MIT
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

// A tween's callables, kept apart: most tweens (a board of spinning wheels) have none, and a
// slot is a few hundred bytes smaller without them.
struct Callables {
  std::function<float()> getter;
  std::function<void(float)> setter;
  std::function<void()> onComplete;
};

struct Slot {
  std::uint32_t generation = 0;
  Phase phase = Phase::Free;
  Kind kind = Kind::Float;
  // Settings.
  RotateMode mode = RotateMode::Fast;
  Ease ease = Tweens::kDefaultEase;
  LoopType loopType = LoopType::Restart;
  bool speedBased = false;
  bool begun = false;
  int loops = 1;  // -1: endless
  float durationArg = 0;  // seconds, or a speed when speedBased

  // Identity and liveness. Tweens of one target are linked in start order (Kill and IsTweening
  // walk only them); a slot leaves its target's chain when it is freed.
  std::uint32_t prevOfTarget = kNone;
  std::uint32_t nextOfTarget = kNone;
  std::uint32_t callables = kNone;  // index into State::callables, when it has any
  int ownerId = 0;
  int linkId = 0;
  const void* target = nullptr;
  const Object* owner = nullptr;  // the target as a scene object, when it is one
  const Object* link = nullptr;
  void* object = nullptr;  // what is animated: a Transform, Material or AudioSource, by kind
  Transform* transform() const { return static_cast<Transform*>(object); }
  Material* material() const { return static_cast<Material*>(object); }
  AudioSource* source() const { return static_cast<AudioSource*>(object); }

  // Course.
  double delay = 0;
  double delayElapsed = 0;
  double elapsed = 0;  // within the current loop
  double duration = 0;
  std::int64_t completedLoops = 0;
  std::int64_t startAdvance = 0;  // loops the start value has been moved on by (Incremental)

  // Values, by kind (one of them is in use). Rotation: LocalAxisAdd composes quaternions, the
  // other modes lerp Euler angles.
  struct RotateValues {
    Vec3 endVec;
    Quat rotStart;
    Quat rotLoop;  // Euler(endVec): one loop of LocalAxisAdd
    Vec3 eulerStart;
    Vec3 eulerChange;
  };
  struct ColorValues {
    ColorRGBA colorStart;
    ColorRGBA colorEnd;
  };
  struct FloatValues {
    float floatStart;
    float floatEnd;
  };
  union Values {
    RotateValues rot;
    ColorValues col;
    FloatValues flt;
    Values() : rot{} {}
  } v;
};

struct Chain {
  std::uint32_t head = kNone;
  std::uint32_t tail = kNone;
};

struct State {
  std::deque<Slot> slots;  // a deque: references stay valid while callbacks start tweens
  std::deque<Callables> callables;
  std::vector<std::uint32_t> freeCallables;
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
  const std::size_t add = std::max(kInitialSlots, old / 2);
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
      if (s.callables != kNone) {
        st.callables[s.callables] = Callables{};
        st.freeCallables.push_back(s.callables);
        s.callables = kNone;
      }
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

Callables& CallablesOf(Slot& s) { return S().callables[s.callables]; }

// The slot's callables, made when it has none yet.
Callables& EnsureCallables(Slot& s) {
  State& st = S();
  if (s.callables == kNone) {
    if (st.freeCallables.empty()) {
      s.callables = static_cast<std::uint32_t>(st.callables.size());
      st.callables.emplace_back();
    } else {
      s.callables = st.freeCallables.back();
      st.freeCallables.pop_back();
    }
  }
  return st.callables[s.callables];
}

void MarkDead(Slot& s) {
  if (!IsLive(s)) return;
  s.phase = Phase::Dead;
  if (s.callables != kNone) CallablesOf(s).onComplete = nullptr;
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

float ReadFloat(Slot& s) { return s.kind == Kind::Volume ? s.source()->volume() : CallablesOf(s).getter(); }
void WriteFloat(Slot& s, float v) {
  if (s.kind == Kind::Volume)
    s.source()->volume(v);
  else
    CallablesOf(s).setter(v);
}

// Takes the start values and fixes the loop duration. May run user code (a getter).
void Begin(Slot& s) {
  s.begun = true;
  s.phase = Phase::Running;
  double distance = 0;
  switch (s.kind) {
    case Kind::Rotate:
      if (s.mode == RotateMode::LocalAxisAdd) {
        s.v.rot.rotStart = s.transform()->localRotation();
        s.v.rot.rotLoop = Quat::Euler(s.v.rot.endVec);
        s.v.rot.eulerChange = s.v.rot.endVec;
      } else {
        s.v.rot.eulerStart = s.transform()->localEulerAngles();
        if (s.mode == RotateMode::Fast)
          s.v.rot.eulerChange = {DeltaAngle(s.v.rot.eulerStart.x, s.v.rot.endVec.x),
                                 DeltaAngle(s.v.rot.eulerStart.y, s.v.rot.endVec.y),
                                 DeltaAngle(s.v.rot.eulerStart.z, s.v.rot.endVec.z)};
        else
          s.v.rot.eulerChange = s.v.rot.endVec - s.v.rot.eulerStart;
      }
      distance = s.v.rot.eulerChange.Length();
      break;
    case Kind::Color: {
      s.v.col.colorStart = s.material()->color;
      const ColorRGBA d = ColorSub(s.v.col.colorEnd, s.v.col.colorStart);
      distance = std::max({std::fabs(d.r), std::fabs(d.g), std::fabs(d.b), std::fabs(d.a)});
      break;
    }
    case Kind::Volume:
    case Kind::Float:
      s.v.flt.floatStart = ReadFloat(s);
      distance = std::fabs(s.v.flt.floatEnd - s.v.flt.floatStart);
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
        s.v.rot.rotStart = Normalized(s.v.rot.rotStart * Pow(s.v.rot.rotLoop, n));
      } else {
        const Vec3 e = s.v.rot.eulerStart + s.v.rot.eulerChange * k;
        s.v.rot.eulerStart = {Wrap360(e.x), Wrap360(e.y), Wrap360(e.z)};
      }
      break;
    case Kind::Color: {
      const ColorRGBA change = ColorSub(s.v.col.colorEnd, s.v.col.colorStart);
      s.v.col.colorStart = ColorAdd(s.v.col.colorStart, change, k);
      s.v.col.colorEnd = ColorAdd(s.v.col.colorEnd, change, k);
      break;
    }
    case Kind::Volume:
    case Kind::Float: {
      const float change = s.v.flt.floatEnd - s.v.flt.floatStart;
      s.v.flt.floatStart += change * k;
      s.v.flt.floatEnd += change * k;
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
        s.transform()->localRotation(Normalized(s.v.rot.rotStart * Quat::Euler(s.v.rot.eulerChange * e)));
      else
        s.transform()->localRotation(Quat::Euler(s.v.rot.eulerStart + s.v.rot.eulerChange * e));
      break;
    case Kind::Color:
      // The end is written as given, not recomputed, so that a finished fade is exact.
      s.material()->color = e == 1.0f ? s.v.col.colorEnd : ColorRGBA::Lerp(s.v.col.colorStart, s.v.col.colorEnd, e);
      // A renderer's own material: its drawing changed (a bare Material's tween tells nobody).
      if (s.owner && Object::IsAlive(s.ownerId, s.owner))
        const_cast<Renderer*>(static_cast<const Renderer*>(s.owner))->Changed();
      break;
    case Kind::Volume:
    case Kind::Float:
      WriteFloat(s, e == 1.0f ? s.v.flt.floatEnd : s.v.flt.floatStart + (s.v.flt.floatEnd - s.v.flt.floatStart) * e);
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
  std::function<void()> cb;
  if (s.callables != kNone) cb = std::move(CallablesOf(s).onComplete);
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
  if (Slot* s = TweenAccess::Find(*this)) {
    if (callback || s->callables != kNone) EnsureCallables(*s).onComplete = std::move(callback);
  }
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
  s->object = target;
  s->owner = target;
  s->ownerId = target->GetInstanceID();
  s->mode = mode;
  s->v.rot.endVec = endValue;
  return t;
}

Tween Color(Material* target, const ColorRGBA& endValue, float duration) {
  if (!target) throw std::invalid_argument("Tweens::Color: null material");
  Slot* s = nullptr;
  Tween t = TweenAccess::Start(Kind::Color, target, duration, s);
  s->object = target;
  s->v.col.colorEnd = endValue;
  return t;
}

Tween Color(Renderer* renderer, const ColorRGBA& endValue, float duration) {
  if (!renderer) throw std::invalid_argument("Tweens::Color: null renderer");
  Material* m = renderer->material();
  Slot* s = nullptr;
  Tween t = TweenAccess::Start(Kind::Color, m, duration, s);
  s->object = m;
  s->v.col.colorEnd = endValue;
  s->owner = renderer;
  s->ownerId = renderer->GetInstanceID();
  return t;
}

Tween Volume(AudioSource* target, float endValue, float duration) {
  if (!target) throw std::invalid_argument("Tweens::Volume: null audio source");
  Slot* s = nullptr;
  Tween t = TweenAccess::Start(Kind::Volume, target, duration, s);
  s->object = target;
  s->owner = target;
  s->ownerId = target->GetInstanceID();
  s->v.flt.floatEnd = endValue;
  return t;
}

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
         const void* target) {
  if (!getter || !setter) throw std::invalid_argument("Tweens::To: null getter or setter");
  Slot* s = nullptr;
  Tween t = TweenAccess::Start(Kind::Float, target, duration, s);
  Callables& c = EnsureCallables(*s);
  c.getter = std::move(getter);
  c.setter = std::move(setter);
  s->v.flt.floatEnd = endValue;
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
