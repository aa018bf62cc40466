// SPDX-License-Identifier: MIT
// A dictionary keyed by Direction that keeps insertion order, holds at most the five directions
// and never allocates. Add() of a key already present throws, like adding a socket twice.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "puzzle/rules/game_types.h"

template <class V>
class DirectionDict {
 public:
  using Entry = std::pair<Direction, V>;

  void Add(Direction key, V value) {
    if (IndexOf(key) >= 0) throw std::invalid_argument("An item with the same key has already been added. Key: " + std::string(ToString(key)));
    if (count_ >= entries_.size()) throw std::out_of_range("DirectionDict is full");
    entries_[count_++] = {key, std::move(value)};
  }
  // Sets the value of a key, adding it at the end when absent.
  void Set(Direction key, V value) {
    int i = IndexOf(key);
    if (i >= 0)
      entries_[static_cast<std::size_t>(i)].second = std::move(value);
    else
      Add(key, std::move(value));
  }
  // The value of a key that must be present (std::out_of_range otherwise).
  const V& At(Direction key) const {
    int i = IndexOf(key);
    if (i < 0) throw std::out_of_range("The given key '" + std::string(ToString(key)) + "' was not present in the dictionary.");
    return entries_[static_cast<std::size_t>(i)].second;
  }
  V& At(Direction key) {
    int i = IndexOf(key);
    if (i < 0) throw std::out_of_range("The given key '" + std::string(ToString(key)) + "' was not present in the dictionary.");
    return entries_[static_cast<std::size_t>(i)].second;
  }
  bool ContainsKey(Direction key) const { return IndexOf(key) >= 0; }
  void Clear() {
    for (std::size_t i = 0; i < count_; ++i) entries_[i] = {};
    count_ = 0;
  }
  std::size_t Count() const { return count_; }
  bool empty() const { return count_ == 0; }

  const Entry* begin() const { return entries_.data(); }
  const Entry* end() const { return entries_.data() + count_; }
  Entry* begin() { return entries_.data(); }
  Entry* end() { return entries_.data() + count_; }

 private:
  int IndexOf(Direction key) const {
    for (std::size_t i = 0; i < count_; ++i)
      if (entries_[i].first == key) return static_cast<int>(i);
    return -1;
  }
  std::array<Entry, 5> entries_{};
  std::size_t count_ = 0;
};
