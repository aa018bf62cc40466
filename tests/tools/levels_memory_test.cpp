// SPDX-License-Identifier: MIT
// The real level tool on the largest boards under `ulimit -v 300000`: solve, rate and check end
// with their status and their lines, never on an out-of-memory abort (once the search's bound was
// a fixed 512 MiB and these ended with status 134). COGSONG_LEVELS_BIN_OVERRIDE runs the rows
// against another build of the tool (one from before a change, say).
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scenario/run_game.h"

namespace {

using Scenario::RunOptions;
using Scenario::TempDir;
using Scenario::WriteFile;
using V = std::vector<std::string>;

std::string LevelsProgram() {
  const char* over = std::getenv("COGSONG_LEVELS_BIN_OVERRIDE");
  return over && *over ? std::string(over) : std::string(COGSONG_LEVELS_BIN);
}

struct Piece {
  int x, y, kind;
};

// A 64 x 64 level of Normal tiles with these pieces.
std::string Level64(const std::vector<Piece>& pieces) {
  nlohmann::json tiles = nlohmann::json::array(), gears = nlohmann::json::array();
  std::vector<std::vector<int>> g(64, std::vector<int>(64, 0));
  for (const Piece& p : pieces) g[static_cast<std::size_t>(p.x)][static_cast<std::size_t>(p.y)] = p.kind;
  for (int x = 0; x < 64; ++x) {
    tiles.push_back(std::vector<int>(64, 0));
    gears.push_back(g[static_cast<std::size_t>(x)]);
  }
  return nlohmann::json{{"size", {{"x", 64}, {"y", 64}}}, {"Tiles", tiles}, {"Gears", gears}}.dump();
}

// The Start and the End six tiles apart on one row, ten FourDirs along the top edge and Blocks
// along the bottom one: par 5, and more boards within reach than any memory holds.
std::string Far() {
  std::vector<Piece> p{{30, 30, 1}, {36, 30, 2}};
  for (int x = 0; x < 10; ++x) p.push_back({x, 0, 3});
  for (int x = 0; x < 4; ++x) p.push_back({x, 63, 10});
  return Level64(p);
}

// The Start and the End at opposite corners, twelve FourDirs: they never reach.
std::string Apart() {
  std::vector<Piece> p{{0, 0, 1}, {63, 63, 2}};
  for (int x = 0; x < 12; ++x) p.push_back({20 + x, 10, 3});
  return Level64(p);
}

struct Row {
  const char* name;
  std::function<std::string()> level;
  V command;
  int status;
  std::string out;  // a text standard output holds (empty: none asked for)
  std::string err;  // the one line on standard error (empty: nothing there)
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

const Row kRows[] = {
    {"SolveAFarBoard", Far, {"solve", "--quiet"}, 0, "big.json: par 5, ", ""},
    {"SolveABoardThatCannotBeWon", Apart, {"solve", "--quiet"}, 0, "big.json: unsolvable: no won arrangement", ""},
    {"RateABoardThatCannotBeWon", Apart, {"rate", "--quiet"}, 1, "", "big.json: no difficulty: it cannot be won"},
    // Checked in a database of its own (as the tool always could).
    {"CheckAFarBoard", Far, {"check", "--quiet"}, 1, "big.json: the greedy runs gave up at their bound of checks", ""},
    {"CheckABoardThatCannotBeWon", Apart, {"check", "--quiet"}, 1, "big.json: cannot be won", ""},
};

class LevelsToolUnderAMemoryLimit : public ::testing::TestWithParam<Row> {};

TEST_P(LevelsToolUnderAMemoryLimit, EndsWithItsStatusAndItsLines) {
  const Row& row = GetParam();
  TempDir d("levels_memory");
  WriteFile(d.path() / "big.json", row.level());
  RunOptions opt;
  opt.program = LevelsProgram();
  opt.timeoutSeconds = 120;
  opt.addressSpaceLimit = 300000L * 1024;
  WriteFile(d.path() / "db.json", R"({"levels": ["big.json"]})");
  V args = row.command;
  args.push_back(d / (row.command.front() == "check" ? "db.json" : "big.json"));
  const auto r = Scenario::RunGame(args, opt);
  EXPECT_EQ(r.status, row.status) << r.err.substr(0, 2000);
  if (!row.out.empty()) {
    EXPECT_NE(r.out.find(row.out), std::string::npos) << r.out.substr(0, 2000);
  }
  const auto lines = r.ErrLines();
  if (row.err.empty()) {
    EXPECT_TRUE(lines.empty()) << r.err.substr(0, 2000);
  } else {
    ASSERT_EQ(lines.size(), 1u) << r.err.substr(0, 2000);
    EXPECT_NE(lines[0].find(row.err), std::string::npos) << lines[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, LevelsToolUnderAMemoryLimit, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

}  // namespace
