// SPDX-License-Identifier: MIT
#include "core/process/transform_move_x_process.h"

#include <cmath>

namespace Korvane::Core::Runtime::Process {

// Turns the base's running value into world x positions; y and z come from the one reading taken
// at construction, so later outside changes to them are overwritten.
TransformMoveXProcess::TransformMoveXProcess(Engine::Transform* transform, float start, float end, float speed)
    : LinearInterpolateProcess(start, end, speed, Epsilon), transform(transform) {
  curPos = this->transform->position();
}

void TransformMoveXProcess::SetInfo(float start, float end) {
  Reset();
  this->start = start;
  Current(start);
  this->end = end;
  // Dropping the old sign first lets the process be re-aimed repeatedly: at speed -3, going from 2
  // to 8 gives 3, and from 8 to 2 gives -3.
  speed = std::fabs(speed);
  if (start > end) speed = -speed;
}

void TransformMoveXProcess::Reset() {
  start = transform->position().x;
  Current(start);
}

void TransformMoveXProcess::TimedUpdate() {
  Engine::Transform* target = transform.get();
  if (target == nullptr) {
    Cancel();
    return;
  }
  curPos.x = Current();
  target->position(curPos);
}

}  // namespace Korvane::Core::Runtime::Process
