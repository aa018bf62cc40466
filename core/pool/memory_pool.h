// SPDX-License-Identifier: MIT
// A thread-safe pool of plain objects. Objects are made up front, handed out, reset when given
// back and handed out again, most recently given back first. The pool has no upper bound and does
// not track what it handed out.
//
// Ownership: the pool owns the objects waiting in it; Get hands ownership to the caller and Free
// takes it back. One object therefore cannot be given back twice or be waiting in the pool while
// someone holds it.
//
// Get and Free may be called from any thread; each holds the pool's lock for its stack operation,
// and the only foreign code run under it is the item's Reset. Construction is not guarded and must
// finish before the pool is shared.
#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/pool/ipoolable.h"

namespace Korvane::Core::Runtime::Pool {

template <class T>
  requires std::derived_from<T, IPoolable> && std::default_initializable<T>
class MemoryPool {
 public:
  // Makes `maxCount` objects up front (the last made is handed out first). A negative count
  // throws std::out_of_range before anything is made.
  explicit MemoryPool(std::int32_t maxCount) {
    if (maxCount < 0)
      throw std::out_of_range("MemoryPool: maxCount must not be negative, got " + std::to_string(maxCount));
    _items.reserve(static_cast<std::size_t>(maxCount));
    for (std::int32_t i = 0; i < maxCount; ++i) _items.push_back(std::make_unique<T>());
  }

  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // The most recently given-back object, or a new one (not added to the pool) when the pool is
  // empty. The object is not reset here: it was reset when it was given back.
  std::unique_ptr<T> Get() {
    {
      std::lock_guard<std::mutex> lock(_sync);
      if (!_items.empty()) {
        std::unique_ptr<T> item = std::move(_items.back());
        _items.pop_back();
        return item;
      }
    }
    // Made outside the lock: T's constructor is foreign code that may take locks of its own.
    return std::make_unique<T>();
  }

  // Resets `item` and keeps it for the next Get; on success `item` is left empty. A null item
  // throws std::invalid_argument. When Reset throws, the error reaches the caller, the item stays
  // with the caller and the pool is unchanged.
  void Free(std::unique_ptr<T>&& item) {
    if (!item) throw std::invalid_argument("MemoryPool::Free: item is null");
    std::lock_guard<std::mutex> lock(_sync);
    item->Reset();
    _items.push_back(std::move(item));
  }

  // Number of objects waiting to be handed out.
  std::size_t Count() const {
    std::lock_guard<std::mutex> lock(_sync);
    return _items.size();
  }

 private:
  std::vector<std::unique_ptr<T>> _items;  // last in, first out
  mutable std::mutex _sync;
};

}  // namespace Korvane::Core::Runtime::Pool
