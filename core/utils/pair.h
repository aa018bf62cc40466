// SPDX-License-Identifier: MIT
// A plain holder of a key and a value.
#pragma once
#include <utility>

namespace Korvane::Core::Runtime::Utils {

template <class T1, class T2>
class Pair {
 public:
  // The two types' defaults (0 or nothing).
  Pair() : _key(), _value() {}
  Pair(T1 key, T2 value) : _key(std::move(key)), _value(std::move(value)) {}

  const T1& Key() const { return _key; }
  void Key(T1 key) { _key = std::move(key); }
  const T2& Value() const { return _value; }
  void Value(T2 value) { _value = std::move(value); }

 private:
  T1 _key;
  T2 _value;
};

}  // namespace Korvane::Core::Runtime::Utils
