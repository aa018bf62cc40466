// SPDX-License-Identifier: MIT
// Interpolates a vector from one value to another over a duration, after an optional delay, with
// an optional easing curve and completion action. Built to be reused from a plain-object pool:
// SetInfo re-arms the object (and drops its follow-ups), Reset rewinds it.
//
// A pass adds the time step to t. While delaying, the pass in which t reaches the delay ends the
// delay and rewinds t (the excess is dropped; nothing moves in that pass). After it, the pass in
// which t reaches the duration ends the process (nothing moves in that pass), and every other
// pass calls TimeUpdated: curVector3 = from + (to - from) * x, where x = t / duration mapped
// through the easing curve when there is one (not clamped: a curve may overshoot). At the end t
// becomes the duration, TimeUpdated runs once more (exactly the end value, or the curve's value
// at 1), then the completion action, unless TimeUpdated cancelled the process. Launching rewinds
// t but does not re-arm the delay. Pausing does nothing.
#pragma once
#include <functional>
#include <optional>

#include "core/pool/ipoolable.h"
#include "core/process/process.h"
#include "platform/curve.h"
#include "platform/math.h"

namespace Korvane::Core::Runtime::Process {

class Vector3InterpolateProcess : public Process, public Korvane::Core::Runtime::Pool::IPoolable {
 public:
  using CompletedAction = std::function<void()>;

  Vector3InterpolateProcess() = default;

  // t becomes 0.
  void Reset() override;
  // Stores the arguments (a copy of the curve; nullptr for none; an empty action for none), arms
  // the delay when it is above 0 and empties the follow-up list.
  virtual void SetInfo(const Engine::Vec3& _fromVector3, const Engine::Vec3& _toVector3, float _duration, float _delay,
                       const Engine::AnimationCurve* _easeCurve, CompletedAction _onCompletedAction);
  virtual void TimeUpdated();

  // The current interpolated value (the zero vector until the first update).
  Engine::Vec3 CurVector3() const { return curVector3; }
  bool IsDelaying() const { return isDelaying; }

  void Update(float dt) override;
  void Pause(bool isPause) override;
  void OnBegin() override;
  void OnTerminate() override;

 protected:
  Engine::Vec3 fromVector3{};
  Engine::Vec3 toVector3{};
  float t = 0;
  float duration = 0;
  float delay = 0;
  bool isDelaying = false;
  CompletedAction onCompletedAction;
  std::optional<Engine::AnimationCurve> easeCurve;
  Engine::Vec3 curVector3{};
};

}  // namespace Korvane::Core::Runtime::Process
