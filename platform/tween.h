// SPDX-License-Identifier: MIT
// Value animation (tweens): a transform's local rotation, a material's colour, an audio source's
// volume or any float, animated over game time.
//
//   // An endless spin about the wheel's own z axis at 100 degrees per second:
//   Tweens::LocalRotate(wheel, Vec3{0, 0, -360}, 100.0f, RotateMode::LocalAxisAdd)
//       .SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental).SetSpeedBased(true);
//   // A fade that starts after one second and reports its end:
//   Tweens::Color(heartRenderer, heartColor, 1.0f).SetDelay(1.0f).OnComplete([] { ... });
//   Tweens::Kill(wheel);   // stops every tween of the wheel where it stands
//
// Timing. Every live tween is stepped once per frame, in the Animate phase, by the frame's
// time step (Time::deltaTime()). A tween started before that phase (between frames, in Update,
// in a routine) advances in the same frame: started before frame 1, a 0.2 s tween reaches its
// end value in frame 12 at 60 fps. A tween started during the step itself (from a completion
// callback) first advances in the next frame. A delay counts the same game time; what is left
// of a frame's step after the delay, or after the end of a loop, carries into the tween, so
// timing does not drift over many loops.
//
// Several tweens may animate one target side by side; they are applied in the order they were
// started, so the one started last is the one that shows.
//
// Start values are taken when a tween begins, that is at the end of its delay. Setters act on a
// tween that has not begun yet: call them right after starting it.
//
// Default ease: Ease::OutQuad (Tweens::kDefaultEase), used whenever SetEase is not called.
//
// Targets. Kill, IsTweening and the tween's own identity use the target pointer: the Transform*,
// the Material*, the AudioSource*, or the id given to To(). A Transform or AudioSource that has
// been destroyed silently ends its tweens (no callback). A Material is not a scene object: a
// tween on a bare Material* needs the material to outlive it (Kill it first) or a link
// (SetLink) to the object that owns it. Color(Renderer*, ...) animates the renderer's own
// material and links the tween to the renderer, so it is the safe choice for a renderer;
// swapping that renderer's material while the tween runs still needs a Kill of the old one.
//
// Memory. Tweens live in preallocated slots that are reused; stepping running tweens allocates
// nothing. Starting a tween may allocate (when every slot is in use, and for the callbacks'
// own storage: std::function may allocate for large captures).
//
// Everything runs on the main thread.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/ease.h"
#include "platform/math.h"

namespace Engine {

class Transform;
class Material;
class Renderer;
class AudioSource;
class Object;

enum class RotateMode : std::uint8_t {
  // Towards the target Euler angles the shortest way: each axis turns by at most 180 degrees.
  Fast,
  // Towards the target Euler angles by the full difference from the current ones (a target of
  // z = -360 from z = 0 is a whole turn).
  FastBeyond360,
  // The given Euler vector is a change added to the current rotation about the object's own
  // (local) axes: the value is start * Euler(change * progress).
  LocalAxisAdd,
};

enum class LoopType : std::uint8_t {
  // Every loop starts again from the tween's start value.
  Restart,
  // Every loop starts where the previous one ended and adds the same change again.
  Incremental,
};

// A handle to one tween. Copyable and cheap; once the tween has ended (completed, killed, or
// its target died) the handle is inert: setters do nothing and IsActive() is false.
class Tween {
 public:
  Tween() = default;

  Tween SetEase(Ease ease);
  // Seconds of game time before the tween begins; once, before the first loop. Must be >= 0.
  Tween SetDelay(float seconds);
  // Number of times the tween plays (0 and 1: once); -1 plays without end and never completes.
  // Fails with std::invalid_argument below -1.
  Tween SetLoops(int loops, LoopType type = LoopType::Restart);
  // Reads the number given as duration as a speed instead: degrees per second for rotations
  // (the distance is the length of the Euler change vector), units per second for floats, and
  // for colours per second of the largest channel change. The duration of one loop is then
  // distance / speed, fixed when the tween begins. A zero distance takes no time; a speed of 0
  // never gets anywhere (the value rests at its start and a finite tween never completes).
  Tween SetSpeedBased(bool speedBased = true);
  // Runs once, when the last loop ends (never for an endless tween, never on a Kill without
  // completion, never when the target died). May start or kill tweens.
  Tween OnComplete(std::function<void()> callback);
  // Ends the tween silently once `owner` has been destroyed (in addition to its own target).
  Tween SetLink(const Object* owner);

  // Waiting for its delay or running.
  bool IsActive() const;
  // Loops completed so far.
  int CompletedLoops() const;
  // Stops this tween; with complete=true a finite tween first jumps to its end value and runs
  // its completion callback (an endless one is only stopped).
  void Kill(bool complete = false);

  friend bool operator==(const Tween&, const Tween&) = default;

 private:
  friend struct TweenAccess;
  Tween(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;  // 0: no tween
};

namespace Tweens {

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Each of these fails with std::invalid_argument for a null target (or null getter/setter) and
// for a negative or non-finite duration.

// The local rotation of `target` to the Euler angles `endValue` (Fast, FastBeyond360) or by the
// Euler change `endValue` (LocalAxisAdd), in `duration` seconds.
Tween LocalRotate(Transform* target, const Vec3& endValue, float duration, RotateMode mode = RotateMode::Fast);
// The colour of a material.
Tween Color(Material* target, const ColorRGBA& endValue, float duration);
// The colour of a renderer's own material, linked to the renderer; its target is that material.
Tween Color(Renderer* renderer, const ColorRGBA& endValue, float duration);
// The volume of an audio source (its identity is the source).
Tween Volume(AudioSource* target, float endValue, float duration);
// Any float, read through `getter` when the tween begins and written through `setter`.
// `target` is the identity for Kill and IsTweening (may be null: reachable through the handle).
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
         const void* target = nullptr);

// Stops every tween of `target`. Without completion the values stay where they are and no
// callback runs; with completion each finite tween jumps to its end and runs its callback.
// Returns the number of tweens stopped.
int Kill(const void* target, bool complete = false);
// Whether some tween of `target` is waiting or running.
bool IsTweening(const void* target);
// Tweens waiting or running.
int ActiveCount();
// Stops every tween at once, without completion (scene clear, tests).
void Clear();

// Advances every tween by dt seconds. The frame's Animate hook calls it (registered when the
// first tween starts); nothing else should.
void Step(float dt);

}  // namespace Tweens

}  // namespace Engine
