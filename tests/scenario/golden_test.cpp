// SPDX-License-Identifier: MIT
// Golden state dumps: scenarios played through the real game binary, headless and seeded, whose
// dumps after every step must equal the files in tests/golden/ number for number (wheel angles
// to the last bit). Refresh them, when a change is meant to move them, with
//   COGSONG_UPDATE_GOLDEN=1 ./build-test/scenario_tests --gtest_filter='Golden*'
// and review `git diff tests/golden`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/first_levels.h"
#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

const std::string kSource = COGSONG_SOURCE_DIR;

struct GoldenCase {
  std::string name;
  // A level file relative to the source tree, played as a database of one level; empty plays
  // the first six levels' database.
  std::string level;
  // Script lines; a line "dump" writes the next dump of the scenario. The state at exit is the
  // last dump.
  std::vector<std::string> script;
};

// A drag, then time for the drop's check and its playback, then a dump.
void DragAndDump(std::vector<std::string>& script, int x1, int y1, int x2, int y2) {
  script.push_back("drag " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " + std::to_string(y2));
  script.push_back("wait 3");
  script.push_back("dump");
}

std::vector<GoldenCase> Cases() {
  std::vector<GoldenCase> cases;
  // Each of the first six levels, dumped at its start and after each move of its solution; the
  // wheels then turn for half a second.
  for (const auto& s : FirstLevels::All()) {
    GoldenCase c{"level_" + s.file.substr(s.file.size() - 8, 3), s.file, {"wait 2", "dump"}};
    for (const auto& m : s.moves) DragAndDump(c.script, m[0], m[1], m[2], m[3]);
    c.script.push_back("wait 30");
    cases.push_back(std::move(c));
  }
  {
    // Two sources drive the middle row from both ends: jammed at the start. Moving the gear next
    // to the second source away frees the board and wins it.
    GoldenCase c{"jam_two_starts", "tests/golden/levels/jam_two_starts.json", {"wait 2", "dump", "wait 20", "dump"}};
    DragAndDump(c.script, 3, 0, 3, 1);
    c.script.push_back("wait 20");
    cases.push_back(std::move(c));
  }
  {
    // A gear dropped on an empty Locked tile is accepted and stays there for good.
    GoldenCase c{"locked_drop", "tests/golden/levels/locked_drop.json", {"wait 2", "dump"}};
    DragAndDump(c.script, 1, 1, 2, 0);
    DragAndDump(c.script, 2, 0, 1, 0);
    cases.push_back(std::move(c));
  }
  {
    // Refused drops on the first shipped level: on the End's tile, on its own tile, off the board;
    // each runs the check. Then the winning move.
    GoldenCase c{"refused_drops", "tests/golden/levels/first_001.json", {"wait 2"}};
    DragAndDump(c.script, 1, 1, 2, 0);
    DragAndDump(c.script, 1, 1, 1, 1);
    DragAndDump(c.script, 1, 1, 6, -3);
    DragAndDump(c.script, 0, 0, 0, 1);
    DragAndDump(c.script, 1, 1, 1, 0);
    cases.push_back(std::move(c));
  }
  {
    // No End: won by the check at the level start. The result panel shows 5 s later; its tap
    // builds the level again (a database of one level) and wins it again.
    GoldenCase c{"won_at_start", "tests/golden/levels/won_at_start.json", {"wait 2", "dump", "wait 300", "dump", "tap gameoverPanel", "wait 3", "dump"}};
    cases.push_back(std::move(c));
  }
  {
    // Every piece kind on one board with two sources and a Locked tile; five moves to the win.
    GoldenCase c{"every_piece", "tests/golden/levels/every_piece.json", {"wait 2", "dump"}};
    for (const auto& m : std::vector<std::array<int, 4>>{{1, 3, 3, 1}, {0, 2, 0, 3}, {1, 2, 1, 3}, {3, 1, 0, 2}, {2, 1, 3, 1}})
      DragAndDump(c.script, m[0], m[1], m[2], m[3]);
    c.script.push_back("wait 20");
    cases.push_back(std::move(c));
  }
  {
    // The first six levels' database from a fresh start: level 1 solved, the result panel, its
    // tap, and level 2 built.
    GoldenCase c{"database_win_and_tap", "", {"wait 2"}};
    DragAndDump(c.script, 1, 1, 1, 0);
    c.script.insert(c.script.end(), {"wait 300", "dump", "tap gameoverPanel", "wait 3", "dump"});
    cases.push_back(std::move(c));
  }
  return cases;
}

class GoldenDumps : public ::testing::TestWithParam<GoldenCase> {};

// The first place where two dumps differ, as a JSON pointer and both values.
std::string FirstDifference(const json& want, const json& got) {
  const json patch = json::diff(want, got);
  if (patch.empty()) return {};
  const json& op = patch.front();
  const std::string path = op.value("path", "");
  std::ostringstream s;
  s << op.value("op", "") << " at " << path;
  const json::json_pointer p(path);
  if (want.contains(p)) s << ": golden " << want.at(p).dump();
  if (got.contains(p)) s << ", now " << got.at(p).dump();
  s << " (" << patch.size() << " differences)";
  return s.str();
}

TEST_P(GoldenDumps, EveryDumpMatchesTheGoldenFile) {
  const GoldenCase& c = GetParam();
  TempDir d("golden");
  std::string script;
  int dumps = 0;
  for (const auto& line : c.script) script += line == "dump" ? "dump " + (d / ("d" + std::to_string(dumps++) + ".json")) + "\n" : line + "\n";
  WriteFile(d.path() / "script.txt", script);
  std::vector<std::string> args = {"--headless", "--seed", "7", "--data-dir", d / "data", "--script", d / "script.txt",
                                   "--dump-state", d / "end.json"};
  args.push_back(c.level.empty() ? "--levels" : "--level-file");
  args.push_back(kSource + "/" + (c.level.empty() ? std::string(FirstLevels::kDatabase) : c.level));
  auto r = RunGame(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;

  json got = json::array();
  for (int i = 0; i < dumps; ++i) got.push_back(json::parse(ReadFile(d / ("d" + std::to_string(i) + ".json"))));
  got.push_back(json::parse(ReadFile(d / "end.json")));

  const std::string golden = kSource + "/tests/golden/" + c.name + ".json";
  const char* update = std::getenv("COGSONG_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    WriteFile(golden, got.dump(1) + "\n");
    return;
  }
  const std::string text = ReadFile(golden);
  ASSERT_FALSE(text.empty()) << golden << " is missing; make it with COGSONG_UPDATE_GOLDEN=1 (see the top of this file)";
  const json want = json::parse(text);
  ASSERT_EQ(want.size(), got.size()) << "number of dumps";
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(FirstDifference(want[i], got[i]), "") << c.name << ", dump " << i;
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenDumps, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& i) { return i.param.name; });

}  // namespace
