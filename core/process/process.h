// SPDX-License-Identifier: MIT
// A process: a small time-driven job advanced once per frame by a ProcessManager.
//
// States: CREATED when made; STARTED by Start() or by a manager's launch (then OnBegin);
// TERMINATED by Terminate(); CANCELLED by Cancel(). Terminate and Cancel only set the state:
// the manager acts on it after the process's next Update. A process that terminates gets
// OnTerminate, its terminate listeners are told, and its attached follow-ups are launched; a
// cancelled one is simply dropped. Nothing ever resets a process: launched again, it keeps its
// attached list and its listeners.
//
// Processes are shared: a manager holds each process it runs (and a process its follow-ups)
// through std::shared_ptr, so a process lives while anything still runs or attaches it. A cycle
// of attachments therefore keeps its processes alive; break it by not attaching back.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/process/listener_list.h"

namespace Korvane::Core::Runtime::Process {

enum class ProcessState : std::int32_t { CREATED = 0, STARTED = 1, TERMINATED = 2, CANCELLED = 3 };

class ProcessManager;

class Process {
 public:
  using OnTerminateCallback = std::function<void()>;
  using CallbackHandle = ListenerList<>::Handle;

  Process();
  virtual ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Listeners told, in the order they were added, when the process terminates normally.
  CallbackHandle AddTerminateCallback(OnTerminateCallback callback);
  // False when the handle names no listener of this process.
  bool RemoveTerminateCallback(CallbackHandle handle);

  ProcessState State() const { return state_; }
  // Follow-ups, in attach order.
  const std::vector<std::shared_ptr<Process>>& Attached() const { return attached_; }

  // State STARTED, then OnBegin().
  void Start();
  // State TERMINATED; nothing else happens at once.
  void Terminate();
  // Logs "count down Cancel", then state CANCELLED.
  void Cancel();
  void InvokeTerminateCallback();
  // Appends a follow-up (repeats and running processes are accepted). Throws
  // std::invalid_argument for a null process.
  void Attach(std::shared_ptr<Process> process);

  virtual void Update(float dt) = 0;
  virtual void Pause(bool isPause) = 0;
  virtual void OnBegin() = 0;
  virtual void OnTerminate() = 0;

 protected:
  // Empties the follow-up list (for processes that are re-armed for reuse).
  void ClearAttached() { attached_.clear(); }

 private:
  friend class ProcessManager;
  static constexpr std::size_t AttachedCapacity = 5;

  ListenerList<> terminateCallback_;
  ProcessState state_ = ProcessState::CREATED;
  std::vector<std::shared_ptr<Process>> attached_;
};

}  // namespace Korvane::Core::Runtime::Process
