// SPDX-License-Identifier: MIT
// An object that the TickManager calls once per frame, in the group named by its id.
#pragma once
#include <cstdint>

namespace Korvane::Core::Runtime::TickManager {

class ITickable {
 public:
  virtual ~ITickable() = default;
  // The group the object is ticked in; it must not change while the object is registered
  // (removal looks the object up under this id).
  virtual std::int32_t GetId() = 0;
  virtual void OnTickableEnabled() = 0;
  virtual void OnTickableDisabled() = 0;
  // The per-frame call; dt in seconds.
  virtual void OnTickableUpdated(float dt) = 0;
  // The index the manager gave the object in its group's list at registration (informational:
  // later removals from the group do not update it).
  virtual void SetListIndex(int index) = 0;
  virtual int GetListIndex() = 0;
};

}  // namespace Korvane::Core::Runtime::TickManager
