// SPDX-License-Identifier: MIT
// One per-frame dispatcher for many objects: ITickable objects register under their id and are
// all called from the manager's own frame step.
//
// Groups are ticked in the order in which their ids were first registered (not in numeric
// order), and inside a group in registration order. The pass walks by index and re-reads the
// lengths at every step, so objects and groups added during a pass are ticked in that pass.
// Ids stay listed for the manager's lifetime, even when their group becomes empty.
//
// The manager runs before ordinary components (execution order -4997), so its collections exist
// before any tickable component of the same scene is enabled. Its descriptor names the template
// "UpdateManager" and keeps the manager across scene loads; RegisterTemplate() puts that template
// into the engine's resources. Main thread only.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/singleton/singleton.h"
#include "core/tick/itickable.h"

namespace Korvane::Core::Runtime::TickManager {

class TickManager : public Korvane::Core::Runtime::Singleton::Singleton<TickManager> {
  ENGINE_COMPONENT_NAMED(TickManager, "Korvane.Core.Runtime.TickManager.TickManager")
 public:
  static constexpr const char* TemplateName = "UpdateManager";
  static constexpr std::size_t IdCapacity = 1000;
  static constexpr std::size_t GroupCapacity = 500;

  TickManager() = default;
  // A clone starts without collections; its own Init makes them.
  TickManager(const TickManager& other) : Singleton(other) {}

  static const Korvane::Core::Runtime::Singleton::SingletonAttribute* GetSingletonAttribute();
  // Registers the template "UpdateManager" (an object holding a TickManager) in the engine's
  // resources unless one is registered already; returns it.
  static Engine::GameObject* RegisterTemplate();

  int ExecutionOrder() const override { return -4997; }

  // Makes the collections, with room for 1000 entries each.
  void Init() override;

  // Appends `tickable` to the list of its id (a new id gets a new list, and is listed after
  // the ids already known), then gives it its index in that list. No check for repeats: an
  // object added twice is ticked twice and needs two removals. A null object is logged and
  // ignored.
  void AddTickable(ITickable* tickable);
  // Removes the first occurrence of `tickable` from the list of its id; later elements move
  // down and keep their recorded indices. An object that is not in the list changes nothing;
  // an id that was never registered (or a null object) is logged and ignored.
  void RemoveTickable(ITickable* tickable);

  // The tick pass, with the frame's time step.
  void Update() override;
  // The tick pass with a given time step.
  void Tick(float dt);

  const std::unordered_map<std::int32_t, std::vector<ITickable*>>& TickableDict() const { return tickableDict; }
  // Made empty with room for 1000; the manager never fills it.
  const std::vector<ITickable*>& TickableList() const { return tickableList; }

 private:
  std::unordered_map<std::int32_t, std::vector<ITickable*>> tickableDict;
  std::vector<ITickable*> tickableList;
  // The ids in the order in which each was first registered.
  std::vector<std::int32_t> keyList;
};

}  // namespace Korvane::Core::Runtime::TickManager
