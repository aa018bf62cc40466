// SPDX-License-Identifier: MIT
#include "core/process/count_down_process_pause.h"

#include "platform/time.h"

namespace Korvane::Core::Runtime::Process {

void CountDownProcessPause::Update(float dt) {
  // On iOS a paused countdown stands still; elsewhere it counts whatever it is given.
  if (isPause && Engine::Application::platform() == Engine::RuntimePlatform::IPhonePlayer) return;
  CountSeconds(dt);
}

}  // namespace Korvane::Core::Runtime::Process
