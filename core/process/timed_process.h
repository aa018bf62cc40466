// SPDX-License-Identifier: MIT
// A process that runs for a fixed duration: every pass adds the time step to t, and the pass in
// which t reaches the duration ends it (nothing is updated in that pass). Until then each pass
// calls TimeUpdated; at the end t is set to the duration and TimeUpdated runs once more, so
// subclasses finish on their exact end value. Pausing does nothing: a paused timed process keeps
// advancing with the steps it is given.
#pragma once
#include "core/process/process.h"

namespace Korvane::Core::Runtime::Process {

class TimedProcess : public Process {
 public:
  explicit TimedProcess(float duration) : duration_(duration) {}

  float duration() const { return duration_; }
  // t / duration (1 for a duration of 0 or less).
  float TimePortion() const;

  void Update(float dt) override;
  void Pause(bool isPause) override;
  // Does nothing: t is not rewound by a launch.
  void OnBegin() override;
  // t becomes the duration, then TimeUpdated().
  void OnTerminate() override;

  // Called by each pass that does not end the process; does nothing here.
  virtual void TimeUpdated();

 protected:
  float t() const { return t_; }

 private:
  float t_ = 0;
  float duration_;
};

}  // namespace Korvane::Core::Runtime::Process
