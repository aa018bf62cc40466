// SPDX-License-Identifier: MIT
// A queue of input events and the handlers they go to, for the services that deliver presses in
// the Input phase (keys, pads): events are queued by backends and scripts and delivered in the
// next frame, in order, to every handler. A handler removed while an event is being delivered
// is not called again; one added meanwhile gets the next event; events queued by a handler wait
// for the next frame.
#pragma once
#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "platform/frame.h"

namespace Engine {

template <class Event>
class EventQueue {
 public:
  using Handler = std::function<void(const Event&)>;

  // `order`: the queue's place among the Input phase's hooks.
  explicit EventQueue(int order) : order_(order) {}

  int Subscribe(Handler handler) {
    EnsureHook();
    const int id = next_++;
    subscriptions_.push_back({id, std::move(handler), false});
    return id;
  }
  bool Unsubscribe(int id) {
    auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(), [&](const Sub& s) { return s.id == id && !s.removed; });
    if (it == subscriptions_.end()) return false;
    if (delivering_ > 0)
      it->removed = true;
    else
      subscriptions_.erase(it);
    return true;
  }
  void Post(const Event& e) {
    EnsureHook();
    queue_.push_back(e);
  }
  int pending() const { return static_cast<int>(queue_.size()); }
  // Forgets queued events and subscriptions and removes the frame hook.
  void Reset() {
    if (hook_ != 0) Frame::RemoveHook(hook_);
    queue_.clear();
    subscriptions_.clear();
    next_ = 1;
    hook_ = 0;
    delivering_ = 0;
  }

 private:
  struct Sub {
    int id;
    Handler handler;
    bool removed;
  };
  void EnsureHook() {
    // Frame::ClearHooks() (the end of a run) takes the hook away; the next use adds it again.
    if (hook_ != 0 && Frame::HasHook(hook_)) return;
    hook_ = Frame::AddHook(FramePhase::Input, [this](float) { Deliver(); }, order_);
  }
  void Deliver() {
    for (std::size_t n = queue_.size(); n > 0 && !queue_.empty(); --n) {
      const Event e = queue_.front();
      queue_.pop_front();
      ++delivering_;
      const std::size_t count = subscriptions_.size();
      try {
        for (std::size_t i = 0; i < count && i < subscriptions_.size(); ++i) {
          if (subscriptions_[i].removed) continue;
          Handler handler = subscriptions_[i].handler;
          handler(e);
        }
      } catch (...) {
        --delivering_;
        throw;
      }
      if (--delivering_ == 0) std::erase_if(subscriptions_, [](const Sub& s) { return s.removed; });
    }
  }

  int order_;
  std::deque<Event> queue_;
  std::vector<Sub> subscriptions_;
  int next_ = 1;
  int hook_ = 0;
  int delivering_ = 0;
};

}  // namespace Engine
