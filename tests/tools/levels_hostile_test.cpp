// SPDX-License-Identifier: MIT
// The real level tool on hostile names, values and arguments: each row ends with its status,
// one line on standard error where it is refused, and no crash. COGSONG_LEVELS_BIN_OVERRIDE runs
// the rows against another build of the tool (one from before a change, say).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scenario/run_game.h"

namespace {

namespace fs = std::filesystem;
using Scenario::RunOptions;
using Scenario::TempDir;
using Scenario::WriteFile;
using V = std::vector<std::string>;

std::string LevelsProgram() {
  const char* over = std::getenv("COGSONG_LEVELS_BIN_OVERRIDE");
  return over && *over ? std::string(over) : std::string(COGSONG_LEVELS_BIN);
}

const std::string kOneMoveLevel = R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 3], [2, 0]], "par": 1})";

struct Row {
  const char* name;
  std::function<V(const TempDir&)> setup;  // makes the files, returns the arguments
  int status;
  std::string out;  // a text standard output holds (empty: none asked for)
  std::string err;  // the one line on standard error (empty: nothing there)
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

// A name that is not UTF-8 (a byte 0xff): once thrown at when printed (exit 134).
const std::string kLatin1 = "niv\xff";

const Row kRows[] = {
    {"SolveANameThatIsNotUtf8",
     [](const TempDir& d) {
       WriteFile(d.path() / (kLatin1 + ".json"), kOneMoveLevel);
       return V{"solve", "--quiet", d / (kLatin1 + ".json")};
     },
     0, "niv\\xff.json: par 1, 1 answer", ""},
    {"SolveJsonANameThatIsNotUtf8",
     [](const TempDir& d) {
       WriteFile(d.path() / (kLatin1 + ".json"), kOneMoveLevel);
       return V{"solve", "--json", "--quiet", d / (kLatin1 + ".json")};
     },
     0, "niv\\\\xff.json\", \"par\": 1", ""},
    {"RateANameThatIsNotUtf8",
     [](const TempDir& d) {
       WriteFile(d.path() / (kLatin1 + ".json"), kOneMoveLevel);
       return V{"rate", "--json", "--quiet", d / (kLatin1 + ".json")};
     },
     0, "niv\\\\xff.json\", \"par\": 1, \"answers\": 1", ""},
    {"GenerateIntoAFolderThatIsNotUtf8",
     [](const TempDir& d) {
       fs::create_directories(d.path() / kLatin1);
       return V{"generate", "--json", "--quiet", "--size", "3x2", "--pieces", "FourDir", "--out", d / kLatin1};
     },
     0, "niv\\\\xff/gen-1.json\"", ""},
    {"SolveAMissingNameThatIsNotUtf8", [](const TempDir& d) { return V{"solve", "--quiet", d / (kLatin1 + ".json")}; }, 1, "",
     "niv\\xff.json: cannot be read (No such file or directory)"},
    // A value nested past any stack: once printed recursively in the error line (exit 139).
    {"SolveAParNested100000Deep",
     [](const TempDir& d) {
       WriteFile(d.path() / "deep.json", R"({"size": {"x": 1, "y": 1}, "Tiles": [[0]], "Gears": [[1]], "par": )" + std::string(100000, '[') +
                                             std::string(100000, ']') + "}");
       return V{"solve", "--quiet", d / "deep.json"};
     },
     1, "", "deep.json: field \"par\": expected a whole number of moves from 0 to 9999, found a list"},
    // The game refuses such a database at load: the tool's check says so too (it once passed).
    {"CheckAChapterNameNoFontCanDraw",
     [](const TempDir& d) {
       WriteFile(d.path() / "l.json", kOneMoveLevel);
       WriteFile(d.path() / "db.json", R"({"levels": ["l.json"], "chapters": [{"name": "Gears \u0378", "first": "l.json"}]})");
       return V{"check", "--quiet", d / "db.json"};
     },
     1, "", "db.json: field \"chapters[0].name\": no installed font can draw \"\xcd\xb8\" (U+0378) of \"Gears \xcd\xb8\""},
    // Once taken as 18446744073709551615 and its successors, wrapping to 0.
    {"GenerateSeedMinus1",
     [](const TempDir& d) { return V{"generate", "--quiet", "--size", "3x2", "--pieces", "FourDir", "--seed", "-1", "--out", d.path().string()}; },
     2, "", "--seed: expected a whole number from 0 to 18446744073709551615, found -1"},
    {"GenerateSeedsPastTheLast",
     [](const TempDir& d) {
       return V{"generate", "--quiet", "--size", "3x2", "--pieces", "FourDir", "--seed", "18446744073709551615", "--count", "2", "--out",
                d.path().string()};
     },
     2, "", "the last seed would pass 18446744073709551615"},
    // Once a recipe without pieces.
    {"GenerateNoPieces",
     [](const TempDir& d) { return V{"generate", "--quiet", "--size", "3x2", "--pieces", "", "--out", d.path().string()}; }, 2, "",
     "--pieces: \"\": expected NAME or NAME:COUNT, comma separated, with at least one piece"},
    {"GenerateAnEmptyPiece",
     [](const TempDir& d) { return V{"generate", "--quiet", "--size", "3x2", "--pieces", "FourDir,", "--out", d.path().string()}; }, 2,
     "", "--pieces: \"FourDir,\": expected NAME or NAME:COUNT"},
};

class HostileLevelsTool : public ::testing::TestWithParam<Row> {};

TEST_P(HostileLevelsTool, EndsWithItsStatusAndOneLineAtMost) {
  const Row& row = GetParam();
  TempDir d("levels_hostile");
  RunOptions opt;
  opt.program = LevelsProgram();
  opt.timeoutSeconds = 60;
  const auto r = Scenario::RunGame(row.setup(d), opt);
  EXPECT_EQ(r.status, row.status) << r.err.substr(0, 2000);
  if (!row.out.empty()) {
    EXPECT_NE(r.out.find(row.out), std::string::npos) << r.out;
  }
  const auto lines = r.ErrLines();
  if (row.err.empty()) {
    EXPECT_TRUE(lines.empty()) << r.err.substr(0, 2000);
  } else {
    ASSERT_EQ(lines.size(), 1u) << r.err.substr(0, 2000);
    EXPECT_NE(lines[0].find(row.err), std::string::npos) << lines[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileLevelsTool, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

}  // namespace
