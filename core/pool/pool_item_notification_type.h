// SPDX-License-Identifier: MIT
// How a pool tells a pooled object that it was taken from the cache or given back to it.
#pragma once
#include <cstdint>

namespace Korvane::Core::Runtime::Pool {

enum class PoolItemNotificationType : std::int32_t {
  None = 0,              // no notification
  Interface = 1,         // every IFastPoolItem component on the object itself is called
  SendMessage = 2,       // the by-name message goes to the components of the object itself
  BroadcastMessage = 3,  // the by-name message goes to the object and every active object below it
};

}  // namespace Korvane::Core::Runtime::Pool
