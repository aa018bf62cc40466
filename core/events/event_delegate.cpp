// SPDX-License-Identifier: MIT
#include "core/events/event_delegate.h"

#include <string_view>

namespace Korvane::Core::Runtime::EventManager {

// Mixes the receiver, function bytes and event type one after another, so each step depends on the
// hash so far. FunctionBytes zero-fills unused bytes, so equal identities hash alike.
std::size_t HandlerIdentityHash::operator()(const HandlerIdentity& id) const noexcept {
  std::size_t h = std::hash<const void*>{}(id.receiver);
  const std::string_view bytes(reinterpret_cast<const char*>(id.function.data()), id.function.size());
  h ^= std::hash<std::string_view>{}(bytes) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= id.eventType.hash_code() + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// With one side empty the result shares the other side's list. Otherwise a new list is built and
// both operands stay as they were; duplicates are kept.
EventDelegate<void> operator+(const EventDelegate<void>& a, const EventDelegate<void>& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  EventDelegate<void>::List combined;
  combined.reserve(a.size() + b.size());
  combined.insert(combined.end(), a.entries_->begin(), a.entries_->end());
  combined.insert(combined.end(), b.entries_->begin(), b.entries_->end());
  EventDelegate<void> result;
  result.entries_ = std::make_shared<const EventDelegate<void>::List>(std::move(combined));
  return result;
}

EventDelegate<void> operator-(const EventDelegate<void>& a, const EventDelegate<void>& b) {
  if (a.empty() || b.empty() || b.size() > a.size()) return a;
  const auto& from = *a.entries_;
  const auto& run = *b.entries_;
  // Tries the last possible start first and works down to 0; the test precedes the decrement, so
  // the unsigned counter stops there. With 5 members and a run of 2, it starts at 4 and first
  // tries 3. [A, B, C, A, B] minus [A, B] leaves [A, B, C].
  for (std::size_t start = from.size() - run.size() + 1; start-- > 0;) {
    bool match = true;
    for (std::size_t k = 0; k < run.size() && match; ++k)
      match = from[start + k].identity == run[k].identity;
    if (!match) continue;
    EventDelegate<void> result;
    // When the whole list is removed, the result keeps a null list, the same form as a
    // default-made delegate.
    if (from.size() == run.size()) return result;
    EventDelegate<void>::List rest;
    rest.reserve(from.size() - run.size());
    rest.insert(rest.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(start));
    rest.insert(rest.end(), from.begin() + static_cast<std::ptrdiff_t>(start + run.size()), from.end());
    result.entries_ = std::make_shared<const EventDelegate<void>::List>(std::move(rest));
    return result;
  }
  return a;
}

bool operator==(const EventDelegate<void>& a, const EventDelegate<void>& b) {
  // Besides settling unequal lengths, this keeps the loop from dereferencing a null list: two
  // empty delegates have size 0, skip it and compare equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!((*a.entries_)[i].identity == (*b.entries_)[i].identity)) return false;
  return true;
}

}  // namespace Korvane::Core::Runtime::EventManager
