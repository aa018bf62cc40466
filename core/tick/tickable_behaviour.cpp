// SPDX-License-Identifier: MIT
#include "core/tick/tickable_behaviour.h"

#include <string>

#include "core/tick/tick_manager.h"
#include "platform/log.h"

namespace Korvane::Core::Runtime::TickManager {

// Ties registration with the TickManager to the component's enable and disable callbacks. Both
// callbacks go through the virtual OnTickable methods, so a subclass that overrides those takes
// part and must call the base version to stay registered. The flag isAdded links the two halves:
// it is set after AddTickable and cleared after RemoveTickable.
void TickableBehaviour::OnEnable() { OnTickableEnabled(); }

void TickableBehaviour::OnDisable() { OnTickableDisabled(); }

void TickableBehaviour::OnTickableEnabled() {
  TickManager* manager = TickManager::Instance();
  if (manager == nullptr) {
    Engine::Log::Warning("There is no TickManager: " + (gameObject() ? gameObject()->name() : std::string("a tickable")) +
                         " is not registered for ticks");
    return;
  }
  manager->AddTickable(this);
  isAdded = true;
}

void TickableBehaviour::OnTickableDisabled() {
  // Also covers a component enabled while there was no manager: it was never added, so disabling
  // it logs nothing.
  if (!isAdded) return;
  TickManager* manager = TickManager::Instance();
  if (manager == nullptr) {
    Engine::Log::Warning("There is no TickManager: " + (gameObject() ? gameObject()->name() : std::string("a tickable")) +
                         " cannot be unregistered from ticks");
    return;
  }
  manager->RemoveTickable(this);
  isAdded = false;
}

void TickableBehaviour::OnTickableUpdated(float) {}

}  // namespace Korvane::Core::Runtime::TickManager
