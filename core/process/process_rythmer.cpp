// SPDX-License-Identifier: MIT
#include "core/process/process_rythmer.h"

#include "platform/time.h"

namespace Korvane::Core::Runtime::Process {

void ProcessRythmer::Update() {
  // With the flag clear nothing runs here, so an outside driver's pass is not doubled.
  if (useEngineTime) processManager_.UpdateProcesses(Engine::Time::deltaTime());
}

}  // namespace Korvane::Core::Runtime::Process
