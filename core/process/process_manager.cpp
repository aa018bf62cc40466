// SPDX-License-Identifier: MIT
#include "core/process/process_manager.h"

#include <algorithm>
#include <stdexcept>

namespace Korvane::Core::Runtime::Process {

ProcessManager::ProcessManager() {
  processes.reserve(ProcessesCapacity);
  toRemove.reserve(ToRemoveCapacity);
  toStart.reserve(ToStartCapacity);
}

void ProcessManager::LaunchProcess(std::shared_ptr<Process> process) {
  if (!process) throw std::invalid_argument("ProcessManager::LaunchProcess needs a process");
  Process& p = *process;
  processes.push_back(std::move(process));
  p.state_ = ProcessState::STARTED;
  p.OnBegin();
}

void ProcessManager::UpdateProcesses(float dt) {
  // By index: an Update may launch processes, which reallocates the list once it is full.
  for (std::size_t i = 0; i < processes.size(); ++i) {
    // Held for the step, so the process outlives anything its own hooks do to the list.
    const std::shared_ptr<Process> process = processes[i];
    process->Update(dt);
    switch (process->State()) {
      case ProcessState::CANCELLED: CancelProcess(process); break;
      case ProcessState::TERMINATED: TerminateProcess(process); break;
      default: break;
    }
  }
  UpdateProcessList();
}

void ProcessManager::PauseProcesses(bool isPause) {
  for (std::size_t i = 0; i < processes.size(); ++i) {
    const std::shared_ptr<Process> process = processes[i];
    const ProcessState state = process->State();
    if (state != ProcessState::TERMINATED && state != ProcessState::CANCELLED) process->Pause(isPause);
  }
}

void ProcessManager::TerminateProcess(const std::shared_ptr<Process>& process) {
  process->OnTerminate();
  process->InvokeTerminateCallback();
  // OnTerminate or a listener may have put the process back to work: then it stays.
  if (process->State() == ProcessState::TERMINATED) toRemove.push_back(process);
  const auto& attached = process->Attached();
  for (std::size_t i = 0; i < attached.size(); ++i) toStart.push_back(attached[i]);
}

void ProcessManager::CancelProcess(const std::shared_ptr<Process>& process) { toRemove.push_back(process); }

void ProcessManager::UpdateProcessList() {
  for (const auto& process : toRemove) {
    const auto found = std::find(processes.begin(), processes.end(), process);
    if (found != processes.end()) processes.erase(found);
  }
  toRemove.clear();
  // By index: a follow-up's OnBegin runs user code.
  for (std::size_t i = 0; i < toStart.size(); ++i) LaunchProcess(toStart[i]);
  toStart.clear();
}

}  // namespace Korvane::Core::Runtime::Process
