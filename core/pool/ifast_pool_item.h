// SPDX-License-Identifier: MIT
// The notification contract of a pooled object (pools with PoolItemNotificationType::Interface).
#pragma once

namespace Korvane::Core::Runtime::Pool {

class IFastPoolItem {
 public:
  virtual ~IFastPoolItem() = default;
  // The object was taken from the cache and has just been activated.
  virtual void OnFastInstantiate() = 0;
  // The object was put into the cache and is about to be deactivated (it is still active).
  virtual void OnFastDestroy() = 0;
};

}  // namespace Korvane::Core::Runtime::Pool
