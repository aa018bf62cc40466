// SPDX-License-Identifier: MIT
#include "core/fsm/fsm_action.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "core/fsm/fsm_state.h"

namespace Korvane::Core::Runtime::FSM {

// Lists each new action with its owner during base construction and gives actions a readable class
// name for log lines.
FSMAction::FSMAction(FSMState& owner) : owner(owner) { owner.AddAction(*this); }

std::string FSMAction::ToString() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; if it fails, the
  // mangled name is returned.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                  std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace Korvane::Core::Runtime::FSM
