// SPDX-License-Identifier: MIT
// The solution of every shipped level, as moves {fromX, fromY, toX, toY} in play order, read
// from tests/golden/solutions.json: the solver's, stored by scripts/store_solutions.sh. The
// shipped-levels test plays each one through the game, and so does the designer-data mutation
// run (scripts/mutate_designer_data.py). The golden dumps play the six first levels instead
// (tests/common/first_levels.h).
#pragma once
#include <array>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ShippedSolutions {

struct Solution {
  std::string file;  // in assets/levels
  std::vector<std::array<int, 4>> moves;
  int par = -1;  // as the solver found it; -1 when the file has none
};

inline const std::vector<Solution>& All() {
  static const std::vector<Solution> solutions = [] {
    const std::string path = std::string(COGSONG_SOURCE_DIR) + "/tests/golden/solutions.json";
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json root = nlohmann::json::parse(text.str());
    std::vector<Solution> out;
    for (const auto& level : root.at("levels"))
      out.push_back({level.at("file").get<std::string>(), level.at("moves").get<std::vector<std::array<int, 4>>>(),
                     level.contains("par") && level.at("par").is_number_integer() ? level.at("par").get<int>() : -1});
    return out;
  }();
  return solutions;
}

}  // namespace ShippedSolutions
