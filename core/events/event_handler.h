// SPDX-License-Identifier: MIT
// An object that subscribes its handlers to the EventManager and can take them off again.
#pragma once

namespace Korvane::Core::Runtime::EventManager {

class IEventHandler {
 public:
  virtual ~IEventHandler() = default;
  virtual void SubscribeEvents() = 0;
  virtual void UnsubscribeEvents() = 0;
};

}  // namespace Korvane::Core::Runtime::EventManager
