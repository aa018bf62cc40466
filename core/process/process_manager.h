// SPDX-License-Identifier: MIT
// Runs processes: advances every launched process once per pass, retires the ended ones at the
// end of the pass and launches their follow-ups.
//
// One pass (UpdateProcesses):
//   1. For each process by index, re-reading the count each step (so processes launched during
//      the pass are updated in it too): Update(dt) whatever its state, then by its state now:
//      CANCELLED -> dropped at the end of the pass, nothing else;
//      TERMINATED -> OnTerminate(), its terminate listeners, dropped at the end of the pass if
//      still TERMINATED, and its attached follow-ups queued for launch (always).
//   2. End of the pass: the dropped processes leave the list (first occurrence each), then the
//      follow-ups are launched in order; they get their first Update in the next pass.
// The lists are made once with room for 100 running, 20 ending and 20 starting processes, so a
// pass in which nothing starts or ends allocates nothing.
//
// The manager does not check its callers: a process launched twice runs twice per pass.
// Main thread only.
#pragma once
#include <memory>
#include <vector>

#include "core/process/process.h"

namespace Korvane::Core::Runtime::Process {

class ProcessManager {
 public:
  ProcessManager();
  ProcessManager(const ProcessManager&) = delete;
  ProcessManager& operator=(const ProcessManager&) = delete;

  // Appends the process, sets it STARTED and calls its OnBegin. Throws std::invalid_argument
  // for a null process (and then changes nothing).
  void LaunchProcess(std::shared_ptr<Process> process);
  // One pass, see above.
  void UpdateProcesses(float dt);
  // Pause(isPause) on every process that is neither TERMINATED nor CANCELLED. Passes go on
  // updating paused processes; what a process does with them is its own business.
  void PauseProcesses(bool isPause);

 private:
  static constexpr std::size_t ProcessesCapacity = 100;
  static constexpr std::size_t ToRemoveCapacity = 20;
  static constexpr std::size_t ToStartCapacity = 20;

  void TerminateProcess(const std::shared_ptr<Process>& process);
  void CancelProcess(const std::shared_ptr<Process>& process);
  void UpdateProcessList();

  std::vector<std::shared_ptr<Process>> processes;
  std::vector<std::shared_ptr<Process>> toRemove;
  std::vector<std::shared_ptr<Process>> toStart;
};

}  // namespace Korvane::Core::Runtime::Process
