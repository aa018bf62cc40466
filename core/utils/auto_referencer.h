// SPDX-License-Identifier: MIT
// A base for scene components that name their own class as the type argument
// (class Foo : public AutoReferencer<Foo>). It adds no behaviour.
#pragma once
#include <type_traits>

#include "platform/scene.h"

namespace Korvane::Core::Runtime::Utils {

template <class T>
class AutoReferencer : public Engine::Component {
 protected:
  AutoReferencer() {
    static_assert(std::is_base_of_v<AutoReferencer<T>, T>, "T must derive from AutoReferencer<T>");
  }
  AutoReferencer(const AutoReferencer&) = default;
};

}  // namespace Korvane::Core::Runtime::Utils
