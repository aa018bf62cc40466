// SPDX-License-Identifier: MIT
#include "platform/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"
#include "platform/step_list.h"

namespace Engine {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
// A duration this short still advances the clock in finite steps.
constexpr float kMinDuration = 1e-4f;

// Every awoken system, stepped whether its object is active or not (see the header).
detail::StepList<ParticleSystem>& Systems() {
  // Allocated once and never freed, so a system destroyed during program exit can still remove
  // itself from the list.
  static auto& list = *new detail::StepList<ParticleSystem>;
  return list;
}

void StepAll(float dt) {
  Systems().ForEach([dt](ParticleSystem* ps) { ps->Step(dt); });
}

// Equal bounds return the constant without drawing a random number.
float Sample(const MinMaxFloat& r) { return r.min == r.max ? r.min : Random::Range(r.min, r.max); }

// One random number blends all the channels together, so the result lies on the line between the
// two colours.
ColorRGBA Sample(const MinMaxColor& c) { return c.min == c.max ? c.min : ColorRGBA::Lerp(c.min, c.max, Random::Value()); }

ColorRGBA Multiply(const ColorRGBA& a, const ColorRGBA& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Visits every ParticleSystem on go and, depth first, below it.
template <class Fn>
void VisitSystems(const GameObject* go, Fn& fn) {
  for (const auto& c : go->components())
    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) fn(ps);
  for (Transform* child : go->transform()->children()) VisitSystems(child->gameObject(), fn);
}

template <class Fn>
void ForEachSystem(const ParticleSystem* self, bool withChildren, Fn fn) {
  // The const_cast lets the const IsAlive share this walk with Play, Stop and Clear; its callback
  // only reads.
  if (!withChildren || !self->gameObject()) {
    fn(const_cast<ParticleSystem*>(self));
    return;
  }
  VisitSystems(self->gameObject(), fn);
}
}  // namespace

ParticleSystem::~ParticleSystem() {
  if (membership_.listed) Systems().Remove(this);
}

void ParticleSystem::Register() {
  Systems().EnsureHook(&StepAll, detail::kParticleHookOrder);
  // A template or a system without an object stays off the list, so StepAll does not reach it.
  if (membership_.listed || !gameObject() || gameObject()->isTemplate()) return;
  Systems().Add(this);
  membership_.listed = true;
}

void ParticleSystem::Awake() {
  EnsureCapacity();
  Register();
}

void ParticleSystem::OnEnable() {
  Register();
  // Starts this system alone; a child system starts from its own OnEnable if its playOnAwake is
  // set.
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
  // Clearing emitting_ also matters for the next OnEnable: PlaySelf returns early while it is set
  // and would not rewind the clock.
  emitting_ = false;
  playing_ = false;
}

void ParticleSystem::EnsureCapacity() {
  // A negative maxParticles counts as zero. The buffer only grows here, so lowering the limit
  // keeps the memory.
  const auto want = static_cast<std::size_t>(std::max(0, maxParticles));
  if (particles_.capacity() < want) particles_.reserve(want);
}

void ParticleSystem::Play(bool withChildren) {
  ForEachSystem(this, withChildren, [](ParticleSystem* ps) { ps->PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  ForEachSystem(this, withChildren, [behavior](ParticleSystem* ps) { ps->StopSelf(behavior); });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEachSystem(this, withChildren, [](ParticleSystem* ps) {
    if (!ps->particles_.empty()) ps->Changed();
    ps->particles_.clear();
  });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  bool alive = false;
  ForEachSystem(this, withChildren, [&alive](ParticleSystem* ps) {
    if (ps->emitting_ || !ps->particles_.empty()) alive = true;
  });
  return alive;
}

void ParticleSystem::PlaySelf() {
  if (emitting_) return;
  EnsureCapacity();
  Register();
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  rateCarry_ = 0;
}

void ParticleSystem::StopSelf(StopBehavior behavior) {
  // An explicit stop ends isPlaying() at once, even with particles left; a system that runs out by
  // itself stays playing until Step sees its last particle gone.
  playing_ = false;
  emitting_ = false;
  if (behavior == StopBehavior::StopEmittingAndClear && !particles_.empty()) {
    particles_.clear();
    Changed();
  }
}

void ParticleSystem::Emit(int count) { EmitInternal(count, nullptr, nullptr); }

Vec3 ParticleSystem::ParticleWorldPosition(int index) const {
  // at() throws std::out_of_range for a bad index, including a negative one, which the cast turns
  // into a huge value.
  const Vec3& p = particles_.at(static_cast<std::size_t>(index)).position;
  if (simulationSpace == ParticleSimulationSpace::World || !gameObject()) return p;
  return transform()->TransformPoint(p);
}

void ParticleSystem::EmitInternal(int count, const Vec3* at, const ColorRGBA* inheritedColor) {
  EnsureCapacity();
  Changed();
  // With maxParticles 200 and 190 alive, a request for 30 emits 10. If the limit was lowered below
  // the live count, room is negative and nothing is emitted.
  const int room = std::max(0, maxParticles) - particleCount();
  count = std::min(count, room);
  if (count <= 0) return;
  // Emit works without Play, but the new particles age and die only if the system is on the
  // stepped list.
  if (!membership_.listed) Register();
  Transform* t = gameObject() ? transform() : nullptr;
  const bool world = simulationSpace == ParticleSimulationSpace::World;
  const Quat rot = t ? t->rotation() : Quat::Identity();
  Vec3 atLocal{};
  // The given point is in world space, so a local system converts it once for the whole batch.
  if (at) atLocal = (t && !world) ? t->InverseTransformPoint(*at) : *at;
  for (int i = 0; i < count; ++i) {
    // Start point and direction in the emitter's local frame.
    Vec3 pos{};
    Vec3 dir{0, 1, 0};
    switch (shape) {
      case ParticleShape::Point: {
        const float a = Random::Range(0.0f, 360.0f) * kDegToRad;
        dir = {std::cos(a), std::sin(a), 0};
        break;
      }
      case ParticleShape::Circle: {
        const float a = Random::Range(0.0f, 360.0f) * kDegToRad;
        dir = {std::cos(a), std::sin(a), 0};
        // The square root spreads the points evenly over the disc's area: a draw of 0.25 gives
        // half the radius, and that inner disc holds a quarter of the area.
        const float r = shapeRadius > 0 ? shapeRadius * std::sqrt(Random::Value()) : 0.0f;
        pos = dir * r;
        break;
      }
      case ParticleShape::Cone: {
        if (shapeRadius > 0) pos.x = Random::Range(-shapeRadius, shapeRadius);
        const float a = shapeAngle != 0 ? Random::Range(-shapeAngle, shapeAngle) * kDegToRad : 0.0f;
        // The angle is measured from +y: 0 gives (0, 1), and a positive angle leans towards -x.
        dir = {-std::sin(a), std::cos(a), 0};
        break;
      }
    }
    Particle p;
    // The lower bound keeps the division by lifetime in Draw finite.
    p.lifetime = std::max(Sample(startLifetime), 1e-4f);
    const float speed = Sample(startSpeed);
    p.size = Sample(startSize);
    p.color = inheritedColor ? *inheritedColor : Sample(startColor);
    if (at) {
      // From a given point (a dying parent particle): the shape only gives the direction.
      p.position = atLocal;
      p.velocity = world ? rot * (dir * speed) : dir * speed;
    } else if (world && t) {
      // The start point takes the full transform, while the velocity is only rotated, so the
      // object's scale does not change the speed.
      p.position = t->TransformPoint(pos);
      p.velocity = rot * (dir * speed);
    } else {
      p.position = pos;
      p.velocity = dir * speed;
    }
    particles_.push_back(p);
  }
}

void ParticleSystem::AdvanceEmission(float dt) {
  const float dur = std::max(duration, kMinDuration);
  float from = time_;
  float to = time_ + dt;
  // Each pass handles one stretch of the clock up to the end of a cycle. With duration 1, looping,
  // time_ 0.9 and dt 0.3, the passes cover 0.9 to 1 and then 0 to 0.2, and time_ ends at 0.2.
  for (;;) {
    const float end = std::min(to, dur);
    for (const ParticleBurst& b : bursts) {
      // Half-open windows [from, end) tile the clock, so each burst fires once per cycle; a
      // burst at the very end of a non-looping system still fires.
      const bool inWindow = b.time >= from && (b.time < end || (!loop && end >= dur && b.time <= dur));
      if (inWindow && b.count > 0) EmitInternal(b.count, nullptr, nullptr);
    }
    if (rateOverTime > 0) {
      // The fraction is carried over so that low rates still emit: 10 a second over 0.25 s owes
      // 2.5, emits 2 and keeps 0.5, and the next 0.25 s emits 3.
      rateCarry_ += rateOverTime * (end - from);
      const float whole = std::floor(rateCarry_);
      rateCarry_ -= whole;
      EmitInternal(static_cast<int>(whole), nullptr, nullptr);
    }
    if (to < dur) {
      time_ = to;
      return;
    }
    if (!loop) {
      time_ = dur;
      emitting_ = false;
      return;
    }
    to -= dur;
    from = 0;
  }
}

void ParticleSystem::Step(float dt) {
  if (dt <= 0) return;
  if (!particles_.empty()) Changed();  // they move and age
  Transform* t = gameObject() ? transform() : nullptr;
  const bool world = simulationSpace == ParticleSimulationSpace::World;
  Vec3 g = gravity;
  // Gravity is given in world axes, so local velocities need it turned into the emitter's frame.
  // With the emitter rotated 90 degrees about z, (0, -10, 0) becomes (-10, 0, 0).
  if (!world && t) g = t->rotation().Inverse() * gravity;
  // Exponential decay makes the drag independent of the step size: two steps of 0.5 s slow a
  // particle as much as one of 1 s.
  const float keep = drag > 0 ? std::exp(-drag * dt) : 1.0f;
  ParticleSystem* sub = subEmitterOnDeath.get();
  if (sub == this) sub = nullptr;  // a system never feeds itself while it walks its own buffer

  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      if (sub && subEmitterCount > 0) {
        // EmitInternal expects a world position. This call must come before the slot is
        // overwritten below, since it may be handed a pointer to p.color.
        const Vec3 wp = (world || !t) ? p.position : t->TransformPoint(p.position);
        sub->EmitInternal(subEmitterCount, &wp, subEmitterInheritColor ? &p.color : nullptr);
      }
      // The last particle fills the gap and i stays put, so the moved particle is stepped next
      // instead of being skipped.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    ++i;
  }

  if (emitting_ && isActiveAndEnabled()) AdvanceEmission(dt);
  if (!particles_.empty()) Changed();  // (new ones)
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Draw(Canvas& canvas) {
  if (particles_.empty()) return;
  const ColorRGBA tint = color();
  const bool world = simulationSpace == ParticleSimulationSpace::World;
  Transform* t = transform();
  // World particles are brought into the local space the canvas is placed in.
  const Vec3 origin = t->position();
  const Quat inv = t->rotation().Inverse();
  const Vec3 s = t->lossyScale();
  // A zero scale has no inverse; using 0 flattens that axis instead of producing infinities.
  auto inverse = [](float v) { return v == 0.0f ? 0.0f : 1.0f / v; };
  const Vec3 invScale{inverse(s.x), inverse(s.y), inverse(s.z)};
  for (const Particle& p : particles_) {
    // Undoes the object's transform in reverse: position, then rotation, then scale.
    const Vec3 lp = world ? Vec3::Scale(invScale, inv * (p.position - origin)) : p.position;
    const float u = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    const ColorRGBA c =
        Multiply(Multiply(p.color, ColorRGBA::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, u)), tint);
    // Size is a diameter, hence the half. A size of 0.2 shrinking from 1 to 0 has radius 0.05 at
    // mid-life.
    const float r = 0.5f * p.size * (sizeOverLifetimeStart + (sizeOverLifetimeEnd - sizeOverLifetimeStart) * u);
    if (r <= 0 || c.a <= 0) continue;
    // The halo is painted first so the dot lies on top. It fades from the dot's edge to zero alpha
    // at r * haloSize, so a haloSize of 1 or less leaves no ring to fill.
    if (haloSize > 1 && haloAlpha > 0) {
      ColorRGBA inner = c;
      inner.a *= haloAlpha;
      ColorRGBA outer = c;
      outer.a = 0;
      canvas.BeginPath();
      canvas.Circle(lp.x, lp.y, r * haloSize);
      canvas.FillRadial(lp.x, lp.y, r, inner, r * haloSize, outer);
    }
    canvas.BeginPath();
    canvas.Circle(lp.x, lp.y, r);
    canvas.Fill(c);
  }
}

}  // namespace Engine
