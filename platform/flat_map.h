// SPDX-License-Identifier: MIT
// A small open-addressing hash map for keys that are pointers or integers, for the engine's
// per-frame lookups: one array of entries, linear probing, deletion by shifting back (no
// tombstones). Finding, inserting an existing key and erasing never allocate; the array only
// grows (doubling) when an insert would fill more than half of it.
//
// The key's value-initialised state (nullptr, 0) marks an empty entry and is never a key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Engine {

template <class K, class V>
class FlatMap {
  static_assert(std::is_trivially_copyable_v<K>, "FlatMap keys are pointers or integers");

 public:
  struct Entry {
    K key{};
    V value{};
  };

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  V* Find(K key) {
    if (size_ == 0 || key == K{}) return nullptr;
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      Entry& e = entries_[i];
      if (e.key == key) return &e.value;
      if (e.key == K{}) return nullptr;
    }
  }
  const V* Find(K key) const { return const_cast<FlatMap*>(this)->Find(key); }

  // The value of `key`, made value-initialised when absent.
  V& operator[](K key) {
    if ((size_ + 1) * 2 > entries_.size()) Grow();
    for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
      Entry& e = entries_[i];
      if (e.key == key) return e.value;
      if (e.key == K{}) {
        e.key = key;
        e.value = V{};
        ++size_;
        return e.value;
      }
    }
  }

  bool Erase(K key) {
    if (size_ == 0 || key == K{}) return false;
    std::size_t i = Home(key);
    while (entries_[i].key != key) {
      if (entries_[i].key == K{}) return false;
      i = (i + 1) & mask_;
    }
    // Shift back the entries of the run after i that may move into the hole.
    for (std::size_t j = (i + 1) & mask_; entries_[j].key != K{}; j = (j + 1) & mask_) {
      const std::size_t home = Home(entries_[j].key);
      // j may move to i when its home is not in the cyclic range (i, j].
      const bool inRange = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (!inRange) {
        entries_[i] = entries_[j];
        i = j;
      }
    }
    entries_[i] = Entry{};
    --size_;
    return true;
  }

  void Clear() {
    for (Entry& e : entries_) e = Entry{};
    size_ = 0;
  }

  // Calls fn(key, value) for every entry, in no particular order. fn must not insert or erase.
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (Entry& e : entries_)
      if (e.key != K{}) fn(e.key, e.value);
  }

 private:
  std::size_t Home(K key) const {
    std::uint64_t h;
    if constexpr (std::is_pointer_v<K>)
      h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) >> 3;
    else
      h = static_cast<std::uint64_t>(key);
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & mask_;
  }

  void Grow() {
    std::vector<Entry> old;
    old.swap(entries_);
    entries_.assign(old.empty() ? 16 : old.size() * 2, Entry{});
    mask_ = entries_.size() - 1;
    size_ = 0;
    for (Entry& e : old)
      if (e.key != K{}) (*this)[e.key] = e.value;
  }

  std::vector<Entry> entries_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace Engine
