// SPDX-License-Identifier: MIT
// A scene component that is ticked by the TickManager while it is enabled: enabling registers it,
// disabling (which the scene runtime also does before destroying it) unregisters it. Subclasses
// put their per-frame work in OnTickableUpdated and may override GetId to form groups of their
// own; a subclass that overrides OnEnable or OnDisable calls the base version.
//
// It reaches the manager through TickManager::Instance(), which never creates one. With no
// manager, enabling (or disabling while registered) logs one warning and does nothing else.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/tick/itickable.h"
#include "platform/scene.h"

namespace Korvane::Core::Runtime::TickManager {

namespace detail {
// FNV-1a, 32 bits: the same for a given text on every run.
constexpr std::int32_t StableHash(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<std::int32_t>(h);
}
}  // namespace detail

class TickableBehaviour : public Engine::Component, public ITickable {
  ENGINE_COMPONENT_NAMED(TickableBehaviour, "Korvane.Core.Runtime.TickManager.TickableBehaviour")
 public:
  // The group of every TickableBehaviour whose class does not override GetId: a hash of this
  // class's own name, so it is the same for all subclasses and on every run.
  static constexpr std::int32_t DefaultId = detail::StableHash("Korvane.Core.Runtime.TickManager.TickableBehaviour");

  TickableBehaviour() = default;
  // A clone is a new component: it is not registered until it is enabled itself.
  TickableBehaviour(const TickableBehaviour& other) : Component(other), ITickable(other) {}

  void OnEnable() override;
  void OnDisable() override;

  void SetListIndex(int index) override { listIndex = index; }
  int GetListIndex() override { return listIndex; }
  // Unregisters from the manager when registered; otherwise does nothing.
  void OnTickableDisabled() override;
  // Registers with the manager.
  void OnTickableEnabled() override;
  // Does nothing; subclasses put their per-frame work here.
  void OnTickableUpdated(float dt) override;
  std::int32_t GetId() override { return DefaultId; }

 protected:
  // Registered with the manager.
  bool isAdded = false;

 private:
  int listIndex = -1;
};

}  // namespace Korvane::Core::Runtime::TickManager
