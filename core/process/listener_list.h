// SPDX-License-Identifier: MIT
// An ordered list of listeners that can be added and removed: the multicast notices of the
// processes. Add returns a handle that removes that listener again.
//
// Invoke calls the listeners in the order they were added, on a snapshot: listeners added or
// removed by a listener take effect from the next Invoke. Invoking allocates nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Korvane::Core::Runtime::Process {

template <class... Args>
class ListenerList {
 public:
  using Listener = std::function<void(Args...)>;
  using Handle = std::uint64_t;  // 0 is never handed out

  ListenerList() = default;
  ListenerList(const ListenerList&) = delete;
  ListenerList& operator=(const ListenerList&) = delete;

  Handle Add(Listener listener) {
    auto list = entries_ ? std::make_shared<List>(*entries_) : std::make_shared<List>();
    const Handle handle = nextHandle_++;
    list->push_back(Entry{handle, std::move(listener)});
    entries_ = std::move(list);
    return handle;
  }

  // False when no listener has this handle (already removed, say).
  bool Remove(Handle handle) {
    if (!entries_) return false;
    for (std::size_t i = 0; i < entries_->size(); ++i) {
      if ((*entries_)[i].handle != handle) continue;
      auto list = std::make_shared<List>(*entries_);
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
      entries_ = list->empty() ? nullptr : std::move(list);
      return true;
    }
    return false;
  }

  void Invoke(Args... args) const {
    const auto snapshot = entries_;
    if (!snapshot) return;
    for (const Entry& entry : *snapshot) entry.listener(args...);
  }

  bool empty() const { return !entries_; }
  std::size_t size() const { return entries_ ? entries_->size() : 0; }

 private:
  struct Entry {
    Handle handle;
    Listener listener;
  };
  using List = std::vector<Entry>;
  std::shared_ptr<const List> entries_;
  Handle nextHandle_ = 1;
};

}  // namespace Korvane::Core::Runtime::Process
