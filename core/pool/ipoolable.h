// SPDX-License-Identifier: MIT
// An object that a pool can hand out again: Reset brings it back to its freshly-made state.
#pragma once

namespace Korvane::Core::Runtime::Pool {

class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual void Reset() = 0;
};

}  // namespace Korvane::Core::Runtime::Pool
