// SPDX-License-Identifier: MIT
// The base of components whose fields the data loader fills with structures plain components
// cannot hold (dictionaries, two-dimensional arrays). It adds no behaviour of its own.
#pragma once
#include "platform/scene.h"

namespace Engine {

class SerializedMonoBehaviour : public Component {
 protected:
  SerializedMonoBehaviour() = default;
  SerializedMonoBehaviour(const SerializedMonoBehaviour&) = default;
};

}  // namespace Engine
