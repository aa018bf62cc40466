// SPDX-License-Identifier: MIT
// Particle emitters: a renderer that emits, moves and draws soft glowing dots.
//
//   auto* ps = go->AddComponent<Engine::ParticleSystem>();
//   ps->bursts = {{0.0f, 30}};
//   ps->startSpeed = {2.0f, 4.0f};
//   ps->colorOverLifetimeEnd = {1, 1, 1, 0};  // fade out
//   ps->Play();
//
// Clock: a played system runs its own clock from 0 to `duration` (wrapping when `loop`), emits
// `rateOverTime` particles a second and each burst as its clock passes the burst's time. A
// particle lives its start lifetime, then dies (and emits into `subEmitterOnDeath`).
// Stepping: every awoken system is stepped in the Animate phase with the frame's time step.
// Existing particles age first, then the new ones of the step are emitted (at age 0), so a
// system played before the Animate phase of a frame draws its first burst in that frame.
// Particles keep ageing while the emitter's object is inactive (a pooled effect returned
// without clearing): they are not drawn and nothing is emitted, but they die on schedule.
// Enabling: OnEnable plays the system when `playOnAwake` (so a pooled effect replays each time
// it is taken); OnDisable stops emission and keeps the particles.
// Memory: the particle buffer is reserved for `maxParticles` on wake-up and on Play; emission
// beyond that is dropped and a dead particle is swapped out, so stepping and drawing a playing
// system never allocate.
// Children: the `withChildren` forms act on every ParticleSystem of this object and of every
// object below it, active or not (an effect stops its children while it is being disabled).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render.h"
#include "platform/step_list.h"

namespace Engine {

enum class ParticleSystemStopBehavior : std::uint8_t {
  StopEmittingAndClear,  // stop and remove the live particles at once
  StopEmitting,          // stop; the live particles finish their life
};

// Where particles live: in the emitter's local space (they follow the object) or in the world
// (they stay where they were emitted when the object moves).
enum class ParticleSimulationSpace : std::uint8_t { Local, World };

// Where particles start and which way they fly, in the emitter's local xy plane:
// Point: from the origin in any direction; Circle: from a point inside `shapeRadius`, outward;
// Cone: from a point on a segment of half-width `shapeRadius` on the x axis, upward (+y) within
// `shapeAngle` degrees either side.
enum class ParticleShape : std::uint8_t { Point, Circle, Cone };

// A constant, or a uniform random value between two bounds drawn for each particle.
struct MinMaxFloat {
  float min = 0;
  float max = 0;
  MinMaxFloat() = default;
  MinMaxFloat(float v) : min(v), max(v) {}
  MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};

// A constant colour, or a random blend between two colours drawn for each particle.
struct MinMaxColor {
  ColorRGBA min{};
  ColorRGBA max{};
  MinMaxColor() = default;
  MinMaxColor(const ColorRGBA& c) : min(c), max(c) {}
  MinMaxColor(const ColorRGBA& a, const ColorRGBA& b) : min(a), max(b) {}
};

struct ParticleBurst {
  float time = 0;  // seconds on the system's clock
  int count = 0;
};

struct Particle {
  Vec3 position{};  // in the simulation space
  Vec3 velocity{};  // units per second, in the simulation space
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;   // start diameter
  ColorRGBA color{};   // start colour
};

class ParticleSystem : public Renderer {
  ENGINE_COMPONENT(ParticleSystem)
 public:
  using StopBehavior = ParticleSystemStopBehavior;

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem&) = default;
  ~ParticleSystem() override;

  // ---- main
  float duration = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  MinMaxFloat startLifetime{1.0f};
  MinMaxFloat startSpeed{1.0f};
  MinMaxFloat startSize{0.1f};
  MinMaxColor startColor{ColorRGBA::White()};
  Vec3 gravity{};      // world units per second squared
  float drag = 0;      // share of the speed lost per second (exponential)
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  int maxParticles = 200;

  // ---- emission
  float rateOverTime = 0;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;

  // ---- shape
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 0;
  float shapeAngle = 25.0f;

  // ---- over the lifetime (start value at birth, end value at death, linear in between);
  // the colour multiplies the start colour, the size multiplies the start size.
  ColorRGBA colorOverLifetimeStart{ColorRGBA::White()};
  ColorRGBA colorOverLifetimeEnd{ColorRGBA::White()};
  float sizeOverLifetimeStart = 1.0f;
  float sizeOverLifetimeEnd = 1.0f;

  // ---- sub-emitter: each particle that dies of age makes this system (usually a child) emit
  // subEmitterCount particles from the dying particle's position, with its own start values
  // (and the dying particle's start colour when subEmitterInheritColor).
  Ref<ParticleSystem> subEmitterOnDeath;
  int subEmitterCount = 10;
  bool subEmitterInheritColor = false;

  // ---- look: every particle is a dot with a faint halo of haloSize times its diameter.
  float haloSize = 2.5f;
  float haloAlpha = 0.3f;

  // Starts (or restarts, once finished) emitting from clock 0. Live particles stay. A system
  // that is emitting already goes on unchanged.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  // Removes the live particles; emission goes on.
  void Clear(bool withChildren = true);
  // Emitting, or holding live particles.
  bool IsAlive(bool withChildren = true) const;
  // Emits count particles from the shape now (whether playing or not).
  void Emit(int count);

  // Played and not stopped since; a non-looping system stops by itself once its duration has
  // run out and its last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds on the system's clock.
  float time() const { return time_; }
  // The live particles, in the simulation space (no particular order).
  std::span<const Particle> particles() const { return particles_; }
  // A live particle's position in world space.
  Vec3 ParticleWorldPosition(int index) const;

  // Advances the system by dt seconds; the frame does this for every awoken system.
  void Step(float dt);

  void Draw(Canvas& canvas) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void RemapRefs(const CloneContext& ctx) override { ctx.Remap(subEmitterOnDeath); }

 private:
  void PlaySelf();
  void StopSelf(StopBehavior behavior);
  void EnsureCapacity();
  // Joins the stepped systems (scene objects only; idempotent).
  void Register();
  // Emits count particles; from the shape when `at` is null, else from that world position.
  void EmitInternal(int count, const Vec3* at, const ColorRGBA* inheritedColor);
  void AdvanceEmission(float dt);

  std::vector<Particle> particles_;
  float time_ = 0;
  float rateCarry_ = 0;  // fractional particles owed by the rate
  bool playing_ = false;
  bool emitting_ = false;
  detail::StepMembership membership_;
};

}  // namespace Engine
