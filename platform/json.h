// SPDX-License-Identifier: MIT
// JSON for data files. nlohmann-json is heavy to compile: include this header only in the few
// source files that read or write JSON.
#pragma once
#include <nlohmann/json.hpp>

namespace Engine {
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
}  // namespace Engine
