// SPDX-License-Identifier: MIT
// Moves a value at a constant speed until it is within epsilon of its end: each pass adds
// speed * dt to Current and tells the listeners; the pass that finds Current within epsilon of
// the end ends the process, which then snaps Current to the end and tells the listeners once
// more. The sign of the speed is the caller's business: a speed that points away from the end
// never ends. Launching and pausing do nothing.
#pragma once
#include <functional>

#include "core/process/listener_list.h"
#include "core/process/process.h"

namespace Korvane::Core::Runtime::Process {

class LinearInterpolateProcess : public Process {
 public:
  using OnTimeUpdate = std::function<void(float _current)>;
  using TimeUpdateHandle = ListenerList<float>::Handle;

  // Current starts at `start`.
  LinearInterpolateProcess(float start, float end, float speed, float _epsilon);

  TimeUpdateHandle AddTimeUpdateCallback(OnTimeUpdate callback);
  // False when the handle names no listener of this process.
  bool RemoveTimeUpdateCallback(TimeUpdateHandle handle);

  float Current() const { return current_; }
  void Current(float value) { current_ = value; }

  void Update(float dt) override;
  void Pause(bool isPause) override;
  void OnBegin() override;
  // Current becomes the end, then TimedUpdate().
  void OnTerminate() override;

  // Tells every listener Current.
  virtual void TimedUpdate();

 protected:
  ListenerList<float> TimeUpdateCallback;
  float start;
  float end;
  // Units per second, signed.
  float speed;
  // The distance to the end at which the run stops.
  float epsilon;

 private:
  float current_;
};

}  // namespace Korvane::Core::Runtime::Process
