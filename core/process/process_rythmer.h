// SPDX-License-Identifier: MIT
// A scene component that owns a ProcessManager and, while useEngineTime is set, advances it
// every frame with the frame's time step. With useEngineTime clear it never advances the
// manager by itself: whoever holds the manager drives it.
//
// A clone copies useEngineTime and gets a new, empty manager of its own.
#pragma once
#include "core/process/process_manager.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::Process {

class ProcessRythmer : public Engine::Component {
  ENGINE_COMPONENT(ProcessRythmer)
 public:
  bool useEngineTime = true;

  ProcessRythmer() = default;
  ProcessRythmer(const ProcessRythmer& other) : Engine::Component(other), useEngineTime(other.useEngineTime) {}

  Korvane::Core::Runtime::Process::ProcessManager& ProcessManager() { return processManager_; }
  const Korvane::Core::Runtime::Process::ProcessManager& ProcessManager() const { return processManager_; }

  void Update() override;

 private:
  Korvane::Core::Runtime::Process::ProcessManager processManager_;
};

}  // namespace Korvane::Core::Runtime::Process
