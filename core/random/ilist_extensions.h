// SPDX-License-Identifier: MIT
// Operations on lists. A list that may be missing is passed by pointer. Every random draw goes to
// the engine's shared generator. Main thread only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace Korvane::Core::Runtime::Extensions {

class IListExtensions {
 public:
  // Unbiased in-place shuffle (forward Fisher-Yates); 0 or 1 elements draw nothing.
  template <class T>
  static void Shuffle(std::vector<T>& ts) {
    const int n = static_cast<int>(ts.size());
    for (int i = 0; i < n - 1; ++i) {
      const int j = Engine::Random::Range(i, n);
      std::swap(ts[static_cast<std::size_t>(i)], ts[static_cast<std::size_t>(j)]);
    }
  }

  // Draws random elements until `selectCondition` accepts one or `randomCountMax` attempts were
  // made (at least one is made), and returns the last one drawn, accepted or not. A missing or
  // empty list gives the default of T. An empty condition throws std::invalid_argument.
  template <class T>
  static T GetRandomItemInList(const std::vector<T>* itemList, int randomCountMax,
                               const std::type_identity_t<std::function<bool(const T&)>>& selectCondition) {
    if (!selectCondition) throw std::invalid_argument("IListExtensions::GetRandomItemInList: selectCondition is empty");
    if (IsNullOrEmpty(itemList)) return T{};
    const int count = static_cast<int>(itemList->size());
    int attempts = 0;
    while (true) {
      const T& item = (*itemList)[static_cast<std::size_t>(Engine::Random::Range(0, count))];
      ++attempts;
      if (selectCondition(item) || attempts >= randomCountMax) return item;
    }
  }

  // Appends every element of `addedList` to `itemList`, in order, duplicates included.
  // Either list missing: std::invalid_argument, nothing changed. A list may be added to itself.
  template <class T>
  static void AddRangeNoDuplicate(std::vector<T>* itemList, const std::vector<T>* addedList) {
    RequireBoth(itemList, addedList, "AddRangeNoDuplicate");
    const std::size_t n = addedList->size();
    itemList->reserve(itemList->size() + n);
    for (std::size_t i = 0; i < n; ++i) itemList->push_back((*addedList)[i]);
  }

  // Appends each element of `addedList` that `itemList` does not hold yet, testing against the
  // growing list (a value repeated in `addedList` is added once).
  // Either list missing: std::invalid_argument, nothing changed.
  template <class T>
  static void AddRangeNoDuplicate2(std::vector<T>* itemList, const std::vector<T>* addedList) {
    RequireBoth(itemList, addedList, "AddRangeNoDuplicate2");
    const std::size_t n = addedList->size();
    for (std::size_t i = 0; i < n; ++i) {
      if (std::find(itemList->begin(), itemList->end(), (*addedList)[i]) == itemList->end())
        itemList->push_back((*addedList)[i]);
    }
  }

  // A window of recent values: when `isAddList` and the list exists, drops the first value if the
  // list holds `maximumListCount` or more, then appends `value`. With a maximum of 0 or less an
  // empty list has nothing to drop: std::out_of_range, nothing changed.
  static void AddValueToList(std::vector<int>* itemList, int maximumListCount, bool isAddList, int value) {
    if (!isAddList || itemList == nullptr) return;
    if (static_cast<long long>(itemList->size()) >= maximumListCount) {
      if (itemList->empty())
        throw std::out_of_range("IListExtensions::AddValueToList: maximumListCount must be 1 or more, got " +
                                std::to_string(maximumListCount));
      itemList->erase(itemList->begin());
    }
    itemList->push_back(value);
  }

  // True when the list is missing or has no elements.
  template <class T>
  static bool IsNullOrEmpty(const std::vector<T>* list) {
    return list == nullptr || list->empty();
  }

 private:
  template <class T>
  static void RequireBoth(const std::vector<T>* itemList, const std::vector<T>* addedList, const char* operation) {
    if (itemList == nullptr)
      throw std::invalid_argument(std::string("IListExtensions::") + operation + ": itemList is null");
    if (addedList == nullptr)
      throw std::invalid_argument(std::string("IListExtensions::") + operation + ": addedList is null");
  }
};

}  // namespace Korvane::Core::Runtime::Extensions
