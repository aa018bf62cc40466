// SPDX-License-Identifier: MIT
#include "core/process/process.h"

#include <stdexcept>

#include "platform/log.h"

namespace Korvane::Core::Runtime::Process {

// Room for five follow-ups up front; attaching more makes the vector grow.
Process::Process() { attached_.reserve(AttachedCapacity); }

Process::~Process() = default;

Process::CallbackHandle Process::AddTerminateCallback(OnTerminateCallback callback) {
  return terminateCallback_.Add(std::move(callback));
}

bool Process::RemoveTerminateCallback(CallbackHandle handle) { return terminateCallback_.Remove(handle); }

// Does not put the process in a manager's list; LaunchProcess does that and sets the state itself
// without calling this.
void Process::Start() {
  state_ = ProcessState::STARTED;
  OnBegin();
}

// Overwrites whatever state is set, CANCELLED included, so Update implementations check HasEnded
// first.
void Process::Terminate() { state_ = ProcessState::TERMINATED; }

void Process::Cancel() {
  Engine::Log::Info("count down Cancel");
  state_ = ProcessState::CANCELLED;
}

void Process::InvokeTerminateCallback() { terminateCallback_.Invoke(); }

// The manager reads this list after OnTerminate and the terminate listeners, so a follow-up
// attached from either is still launched.
void Process::Attach(std::shared_ptr<Process> process) {
  if (!process) throw std::invalid_argument("Process::Attach needs a process");
  attached_.push_back(std::move(process));
}

}  // namespace Korvane::Core::Runtime::Process
