// SPDX-License-Identifier: MIT
// Assorted helpers: in-place list mixing, pairing two mixed word lists, linear remapping, trimming
// a trailing text, and a JSON wrapper for lists. Random draws go to the engine's shared
// generator. Main thread only.
//
// This header brings in nlohmann-json (the JSON helpers are templates over the element type,
// which converts through nlohmann's to_json/from_json); include it only where it is needed.
#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/json.h"
#include "platform/random.h"

namespace Korvane::Core::Runtime::Utils {

class GameHelper {
 public:
  // The JSON shape of a list: {"Items": [...]}. Items is absent until set.
  template <class T>
  struct Wrapper {
    std::optional<std::vector<T>> Items;

    friend void to_json(Engine::Json& j, const Wrapper& w) {
      j = Engine::Json::object();
      if (w.Items)
        j["Items"] = *w.Items;
      else
        j["Items"] = nullptr;
    }
    friend void from_json(const Engine::Json& j, Wrapper& w) {
      auto it = j.find("Items");
      if (it == j.end() || it->is_null())
        w.Items.reset();
      else
        w.Items = it->template get<std::vector<T>>();
    }
  };

  // Mixes the list in place: every position swaps with a position drawn from the whole list
  // (not uniform over orders, unlike IListExtensions::Shuffle). Returns the same list.
  static std::vector<std::string>& MixStringList(std::vector<std::string>& strList);

  template <class T>
  static std::vector<T>& MixElementList(std::vector<T>& param) {
    const int n = static_cast<int>(param.size());
    for (int i = 0; i < n; ++i) {
      const int j = Engine::Random::Range(0, n);
      std::swap(param[static_cast<std::size_t>(i)], param[static_cast<std::size_t>(j)]);
    }
    return param;
  }

  // Mixes both lists in place, then pairs them: prefix[i] + " " + suffixes[i] for every prefix.
  // Surplus suffixes are unused. Fewer suffixes than prefixes: std::out_of_range before either
  // list is touched.
  static std::vector<std::string> MixTwoListString(std::vector<std::string>& prefix,
                                                   std::vector<std::string>& suffixes);

  // (_value - _from1) * (_to2 - _from2) / (_to1 - _from1) + _from2 in float, no clamping.
  static float Remap(float _value, float _from1, float _to1, float _from2, float _to2);

  // `source` without one trailing `value`, or `source` unchanged when it does not end with it.
  // An empty `value` throws std::invalid_argument.
  static std::string TrimEnd(const std::string& source, const std::string& value);

  // {"Items":[...]} without extra whitespace, or pretty-printed when `prettyPrint`.
  template <class T>
  static std::string ToJson(const std::vector<T>& array) {
    return ToJson(array, false);
  }
  template <class T>
  static std::string ToJson(const std::vector<T>& array, bool prettyPrint) {
    Wrapper<T> wrapper;
    wrapper.Items = array;
    const Engine::Json j = wrapper;
    return prettyPrint ? j.dump(4) : j.dump();
  }

  // The empty text gives an empty list; otherwise the Items of the wrapper, or nothing when the
  // text has no Items member. Text that is not a JSON object, or Items of the wrong shape,
  // throws std::invalid_argument.
  template <class T>
  static std::optional<std::vector<T>> FromJson(const std::string& json) {
    if (json.empty()) return std::vector<T>{};
    try {
      const Engine::Json j = Engine::Json::parse(json);
      if (!j.is_object()) throw std::invalid_argument("GameHelper::FromJson: the text is not a JSON object");
      return j.get<Wrapper<T>>().Items;
    } catch (const Engine::Json::exception& e) {
      throw std::invalid_argument(std::string("GameHelper::FromJson: ") + e.what());
    }
  }
};

}  // namespace Korvane::Core::Runtime::Utils
