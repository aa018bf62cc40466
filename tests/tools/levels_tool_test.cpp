// SPDX-License-Identifier: MIT
// The level tool in-process (LevelsTool::Run with string streams): solve, check, rate and
// generate on small level files written here; the faults check names, one line each; the
// interrupt; progress; the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/data_file.h"
#include "platform/rendering.h"
#include "puzzle/rules/level_reader.h"
#include "puzzle/rules/solver.h"
#include "tools/cogsong-levels/database_check.h"
#include "tools/cogsong-levels/level_text.h"
#include "tools/cogsong-levels/levels_tool.h"
#include "puzzle/rules/generator.h"
#include "puzzle/rules/measures.h"

namespace {

namespace fs = std::filesystem;

// Levels of one move or two, no two of one layout (turned or mirrored either): together they
// hold every movable piece kind and a Locked tile.
const std::vector<std::pair<std::string, std::string>> kCovering = {
    {"dl.json", R"({"size": {"x": 2, "y": 2}, "Tiles": [[0, 0], [0, 0]], "Gears": [[1, 8], [0, 2]], "par": 1})"},
    {"lu.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[0, 1], [2, 0], [9, 0]], "par": 1})"},
    {"rd.json", R"({"size": {"x": 2, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0]], "Gears": [[0, 2, 0], [1, 0, 7]], "par": 1})"},
    // The corner goes to the Locked tile, and stays.
    {"ur.json", R"({"size": {"x": 2, "y": 2}, "Tiles": [[0, 1], [0, 0]], "Gears": [[1, 0], [6, 2]], "par": 1})"},
    {"h.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 5], [2, 0]], "par": 1})"},
    {"v.json", R"({"size": {"x": 2, "y": 4}, "Tiles": [[0, 0, 0, 0], [0, 0, 0, 0]], "Gears": [[1, 0, 2, 0], [0, 0, 0, 4]], "par": 1})"},
    // The Block first, then the FourDir; the Locked tile below the End is a trap.
    {"fb.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 1]], "Gears": [[1, 3], [10, 0], [2, 0]], "par": 2})"},
};

// Thousands of networks of FourDirs and no win: the End's neighbours are a fixed Block and a
// fixed StraightV that faces nothing.
const std::string kRoomy = R"({"size": {"x": 8, "y": 6},
    "Tiles": [[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,0],[0,0,0,0,0,1],[0,0,0,0,1,0]],
    "Gears": [[3,0,0,0,0,0],[3,0,0,0,0,0],[3,0,0,0,0,0],[3,0,0,1,0,0],[3,0,0,0,0,0],[3,0,0,0,0,0],[3,0,0,0,0,4],[3,0,0,0,10,2]]})";

// Fixture that gives each test a scratch folder and drives the tool without starting a process. A
// test writes level files with Write or WriteCovering, passes their paths to Run, and compares the
// returned status and the two captured texts. Since the texts carry full paths, tests either build
// their expectations from the paths Write returned or cut the folder off first.
class LevelsToolTest : public ::testing::Test {
 protected:
  // The process id and the test's name are both in the path, so tests that run at the same time in
  // separate processes do not share a folder. The initialiser runs when gtest constructs the
  // fixture for a test, and by then current_test_info() is set.
  fs::path dir = fs::temp_directory_path() / ("cogsong_levels_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // A process id can come round again, and a run that was killed leaves its folder behind. Old
    // files would matter here: generate, endless and daily refuse to write over a file that
    // exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Puts the text in the test's folder, over any file of that name, and returns the full path as
  // the tool will print it. The stream is a temporary, so it is flushed and closed at the end of
  // its statement, before the tool can read the file.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  // Writes the seven covering levels and a database that lists them in the same order, and returns
  // the database's path. A chapter runs from its "first" level to the one before the next
  // chapter's: Corners is levels 1 to 4 and Lines is 5 to 7. Tests also take single levels by
  // position, kCovering[4] being h.json and kCovering[6] fb.json, so a new entry belongs at the
  // end.
  std::string WriteCovering() {
    for (const auto& [name, text] : kCovering) Write(name, text);
    return Write("db.json", R"({"levels": ["dl.json", "lu.json", "rd.json", "ur.json", "h.json", "v.json", "fb.json"],
        "chapters": [{"name": "Corners", "first": "dl.json"}, {"name": "Lines", "first": "h.json"}]})");
  }

  struct Ran {
    int status;
    std::string out, err;
    // Splits standard output at its newlines. Empty output gives no lines, and a last line without
    // its newline looks the same as one with it, so tests that care about the final newline
    // compare the whole text instead.
    std::vector<std::string> OutLines() const {
      std::vector<std::string> lines;
      std::istringstream s(out);
      for (std::string l; std::getline(s, l);) lines.push_back(l);
      return lines;
    }
  };
  // Runs one command line in this process, with the arguments after the program's name. The
  // streams are new for each call, so nothing from an earlier run shows up in a later result. The
  // terminal flag stands in for a real terminal and the cancel flag for Ctrl-C, which lets tests
  // reach both without a pseudo-terminal or a signal.
  Ran Run(std::vector<std::string> args, bool terminal = false, const std::atomic<bool>* cancel = nullptr) {
    std::ostringstream out, err;
    LevelsTool::Io io{out, err, terminal, cancel};
    const int status = LevelsTool::Run(args, io);
    return {status, out.str(), err.str()};
  }
};

// Goes through the ways a solve can end: solved, unsolvable, already won, not loadable, and
// stopped by either of two bounds. The status separates an answer, which unsolvable is too, from a
// file that gave none.
TEST_F(LevelsToolTest, SolvePrintsTheMovesOrProvesThereAreNone) {
  const std::string h = Write("h.json", kCovering[4].second);
  // The only movable piece is a StraightV. In the gap at (1, 0) it faces up and down, so it cannot
  // join the Start on its left to the End on its right.
  const std::string stuck = Write("stuck.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 4], [0, 0], [2, 0]]})");
  const std::string won = Write("won.json", R"({"size": {"x": 3, "y": 1}, "Tiles": [[0], [0], [0]], "Gears": [[1], [3], [2]]})");
  const std::string broken = Write("broken.json", R"({"size": {"x": 3, "y": 1}, "Tiles": [[0], [0], [0]], "Gears": [[1], [12], [2]]})");

  Ran r = Run({"solve", "--json", "--quiet", h, stuck, won, broken});
  EXPECT_EQ(r.status, LevelsTool::kExitFault) << "a file that does not load";
  const std::vector<std::string> lines = r.OutLines();
  // Three lines for four files: the broken one has no JSON object and appears on standard error
  // alone. This is an assertion because the loop below indexes the lines.
  ASSERT_EQ(lines.size(), 3u) << r.out;
  struct Want {
    std::string file;
    nlohmann::json par, answers, moves;
  };
  // A move is [from x, from y, to x, to y], so [1, 1, 1, 0] lifts the StartghtH at (1, 1) into the
  // gap at (1, 0). A null par means there is no solution, while 0 means the board is won as it
  // stands. Both have an empty list of moves, so the par is what tells them apart.
  const Want want[] = {{h, 1, 1, nlohmann::json::parse("[[1, 1, 1, 0]]")},
                       {stuck, nullptr, nullptr, nlohmann::json::array()},
                       {won, 0, 1, nlohmann::json::array()}};
  for (std::size_t i = 0; i < 3; ++i) {
    const nlohmann::json j = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(j["file"], want[i].file);
    EXPECT_EQ(j["par"], want[i].par) << lines[i];
    EXPECT_EQ(j["answers"], want[i].answers) << lines[i];
    EXPECT_EQ(j["moves"], want[i].moves) << lines[i];
    // The count of searched states depends on how the solver goes about it, so only its presence
    // and a lower bound are held, not a number.
    EXPECT_GE(j["states"].get<int>(), 1);
  }
  // The whole of standard error is compared, which also shows that the three files that load wrote
  // nothing there. Gears is indexed by column and then row, so Gears[1][0] is the piece at x 1, y
  // 0.
  EXPECT_EQ(r.err, "Level file " + broken + ": field \"Gears[1][0]\": unknown GearType value 12\n");

  r = Run({"solve", "--quiet", h, stuck});
  EXPECT_EQ(r.status, LevelsTool::kExitOk) << "unsolvable is an answer";
  const std::vector<std::string> text = r.OutLines();
  // Two lines for h.json, its header and its one move, and a single line for stuck.json, which has
  // no moves to list.
  ASSERT_EQ(text.size(), 3u) << r.out;
  // rfind with position 0 tests for a prefix. The text after it holds figures that may change with
  // the solver, so it is left open here and in the similar checks below.
  EXPECT_EQ(text[0].rfind(h + ": par 1, 1 answer, ", 0), 0u) << text[0];
  EXPECT_EQ(text[1], "  1. (1, 1) to (1, 0)");
  EXPECT_EQ(text[2].rfind(stuck + ": unsolvable: no won arrangement of its pieces can be reached (", 0), 0u) << text[2];

  // A bound is no proof: the line says so, the JSON has no par, the status is a fault.
  r = Run({"solve", "--quiet", "--max-states", "3", Write("roomy.json", kRoomy)});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  EXPECT_NE(r.out.find("roomy.json: gave up after 3 networks (the bound is 3, raise it with --max-states)"), std::string::npos) << r.out;
  // The same file again, now as JSON. The line on standard output has to stay parseable, so the
  // reason for giving up moves to standard error.
  r = Run({"solve", "--json", "--quiet", "--max-states", "3", dir.string() + "/roomy.json"});
  // This is a search in the raw text, so it also fixes the order of the keys and the spacing after
  // each colon and comma.
  EXPECT_NE(r.out.find("\"par\": null, \"answers\": null, \"states\": 3"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("roomy.json: gave up after 3 networks"), std::string::npos) << r.err;

  // FourDirs on every cell but one, a wall of Blocks down the middle: the search gives up in the
  // ways of standing the pieces a won network leaves, and says so (not the networks' bound).
  nlohmann::json tiles = nlohmann::json::array(), gears = nlohmann::json::array();
  // Each pass builds one column, as the file format wants. Of the 100 cells ten are Blocks (x =
  // 5), one is the Start at (0, 0), one the End at (9, 9) and one is empty at (2, 2), which leaves
  // 87 FourDirs.
  for (int x = 0; x < 10; ++x) {
    std::vector<int> column(10, x == 5 ? 10 : 3);
    if (x == 0) column[0] = 1;
    if (x == 9) column[9] = 2;
    if (x == 2) column[2] = 0;
    tiles.push_back(std::vector<int>(10, 0));
    gears.push_back(column);
  }
  const std::string crowded = Write("crowded.json", nlohmann::json{{"size", {{"x", 10}, {"y", 10}}}, {"Tiles", tiles}, {"Gears", gears}}.dump());
  for (const char* command : {"solve", "rate", "check"}) {
    SCOPED_TRACE(command);
    r = Run({command, "--quiet", "--max-states", "100", crowded});
    EXPECT_EQ(r.status, LevelsTool::kExitFault);
    // The commands do not all report on the same stream, so the two texts are joined and the check
    // holds for whichever one carries the line.
    const std::string said = r.out + r.err;
    EXPECT_NE(said.find(crowded + ": "), std::string::npos) << said;
    // The run stops at 18 networks with a bound of 100, so it was not the networks' bound that
    // ended it. The wording matters to the user: the other message advises raising --max-states.
    EXPECT_NE(said.find("gave up after 18 networks: the pieces a won network leaves have too many ways to stand"), std::string::npos) << said;
  }
}

TEST_F(LevelsToolTest, CheckPassesASoundDatabaseWithASummaryOfItsChapters) {
  const std::string db = WriteCovering();
  const Ran r = Run({"check", "--quiet", db});
  EXPECT_EQ(r.status, LevelsTool::kExitOk) << r.out << r.err;
  // The text is compared in full, so a change in wording, rounding or measures shows here. fb.json
  // is the one level of par 2, which is why only Lines reaches par 2 and difficulty 2.0. The
  // covering levels hold every movable kind and a Locked tile, so the rules about a whole database
  // add no fault.
  EXPECT_EQ(r.out,
            "check: 7 levels, par 1 to 2, 2 chapters: Corners (levels 1-4, par 1 to 1, answers 1 to 1, greedy 1.00 to 1.00, jam chances 0 to 0, "
            "difficulty 1.0 to 1.0); Lines (levels 5-7, par 1 to 2, answers 1 to 1, greedy 1.00 to 1.00, jam chances 0 to 0, difficulty 1.0 to 2.0): "
            "no faults\n");
  EXPECT_EQ(r.err, "");
}

// Appends faulty levels to a database that has no faults by itself, so the lines that come out
// belong to the added levels alone. The comparison covers the number of lines and their order as
// well as their text.
TEST_F(LevelsToolTest, CheckNamesEveryFaultOnALineOfItsOwn) {
  WriteCovering();
  // Each case: level files added after the covering ones, in a chapter of their own, and the
  // fault lines they must give (none other).
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, std::string>> levels;
    std::vector<std::string> faults;
  };
  // The closing brace is left off on purpose: each case adds its own par, a wrong one or just the
  // brace. This is the board of h.json, so a level made from it is reported as a copy.
  const std::string kH = R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 5], [2, 0]])";
  // Also par 1, by one lift from (1, 2) to (1, 0), but not a copy of h.json. Its empty row lies
  // between occupied ones, and only empty rows and columns at an edge are ignored when boards are
  // compared.
  const std::string kH3 = R"({"size": {"x": 3, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0], [0, 0, 0]], "Gears": [[1, 0, 0], [0, 0, 5], [2, 0, 0]])";
  // The Block in the gap, then the FourDir: par 2.
  const std::string kBlock = R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 3], [10, 0], [2, 0]], "par": 2})";
  // Par 4.
  const std::string kFour = R"({"size": {"x": 4, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]], "Gears": [[0, 0, 0], [2, 10, 10], [6, 0, 1], [0, 4, 0]], "par": 4})";
  // The levels of a case are checked in their order, and a fault line names the earlier level it
  // refers to. The four copies all point at h.json, the first of that layout, not at each other.
  // In the par case 2 to 1 is a fall and 1 to 4 is a rise of 3, above the allowed 2. A board that
  // cannot be won gets no second line about its missing par.
  const std::vector<Case> cases = {
      {"won before a move", {{"x.json", R"({"size": {"x": 3, "y": 1}, "Tiles": [[0], [0], [0]], "Gears": [[1], [3], [2]], "par": 0})"}},
       {"x.json: won before a move"}},
      {"no Start", {{"x.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[3, 0], [0, 0], [2, 0]], "par": 1})"}},
       {"x.json: has no Start (nothing can turn)"}},
      {"cannot be won", {{"x.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 4], [0, 0], [2, 0]]})"}},
       {"x.json: cannot be won (no won arrangement of its pieces can be reached; 2 networks searched)"}},
      {"no par", {{"x.json", kH3 + "}"}}, {"x.json: no par recorded (the solver's is 1)"}},
      {"a wrong par", {{"x.json", kH3 + R"(, "par": 3})"}}, {"x.json: recorded par 3, the solver's is 1"}},
      // A copy of h.json, h.json with an empty column on the left, turned a quarter, and mirrored
      // (its StartghtH a StraightV, the Start and the End trading places).
      {"the same board shifted, turned and mirrored",
       {{"y.json", kH + R"(, "par": 1})"},
        {"x.json", R"({"size": {"x": 4, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0], [0, 0]], "Gears": [[0, 0], [1, 0], [0, 5], [2, 0]], "par": 1})"},
        {"t.json", R"({"size": {"x": 2, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0]], "Gears": [[0, 4, 0], [1, 0, 2]], "par": 1})"},
        {"m.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[2, 0], [0, 5], [1, 0]], "par": 1})"}},
       {"y.json: the same board as h.json (up to a shift, a turn, a mirror image or empty rows and columns at an edge)",
        "x.json: the same board as h.json (up to a shift, a turn, a mirror image or empty rows and columns at an edge)",
        "t.json: the same board as h.json (up to a shift, a turn, a mirror image or empty rows and columns at an edge)",
        "m.json: the same board as h.json (up to a shift, a turn, a mirror image or empty rows and columns at an edge)"}},
      {"the par falls, then jumps", {{"x.json", kBlock}, {"y.json", kH3 + R"(, "par": 1})"}, {"z.json", kFour}},
       {"y.json: par 1 after par 2 of x.json in chapter \"Case\": the par must not fall within a chapter",
        "z.json: par 4 after par 1 of y.json in chapter \"Case\": a jump of more than 2"}},
      {"a file that does not load", {{"x.json", kH3 + R"(, "par": -1})"}},
       {"Level file x.json: field \"par\": expected a whole number of moves from 0 to 9999, found -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string list;
    for (const auto& [name, text] : c.levels) {
      // Cases reuse names such as x.json, and each write replaces the text of the case before.
      // Files left over from a longer case do no harm, since the database lists only the names of
      // the current one.
      Write(name, text);
      list += ", \"" + name + "\"";
    }
    // The added levels open a chapter of their own. The rules about falling and jumping pars work
    // within a chapter, so the first added level is not measured against fb.json, the last of
    // Lines.
    const std::string db = Write("case.json", R"({"levels": ["dl.json", "lu.json", "rd.json", "ur.json", "h.json", "v.json", "fb.json")" + list +
                                                  R"(], "chapters": [{"name": "Corners", "first": "dl.json"}, {"name": "Lines", "first": "h.json"},
                                                      {"name": "Case", "first": ")" + c.levels.front().first + R"("}]})");
    const Ran r = Run({"check", "--quiet", db});
    EXPECT_EQ(r.status, LevelsTool::kExitFault);
    std::vector<std::string> lines = r.OutLines();
    ASSERT_FALSE(lines.empty());
    // The summary is the last line and has a check of its own, so it is taken off before the
    // faults are compared.
    const std::string summary = lines.back();
    lines.pop_back();
    // Paths are the database's folder and the name.
    for (std::string& l : lines) {
      // Removes the folder and the slash after it wherever they occur, since one line can name two
      // levels. The search starts from the front each time, and it ends because each removal
      // shortens the line.
      for (std::size_t at; (at = l.find(dir.string() + "/")) != std::string::npos;) l.erase(at, dir.string().size() + 1);
    }
    EXPECT_EQ(lines, c.faults);
    EXPECT_NE(summary.find(std::to_string(c.faults.size()) + (c.faults.size() == 1 ? " fault" : " faults")), std::string::npos) << summary;
  }
}

// Covers rules from the database itself: those of the whole set under "rules" and those of a
// chapter inside that chapter's entry. It runs one database with every rule held, one with the
// set's broken, one with a chapter's broken, and then rules that cannot be read.
TEST_F(LevelsToolTest, CheckHoldsTheSetToTheRulesItsDatabaseNames) {
  WriteCovering();
  // Two Starts, the End below the gap between them, Blocks fixed beside the End: the FourDir must
  // go between the Starts (their drives meet), the StraightH there would jam, and it is spare.
  Write("meet.json", R"({"size": {"x": 3, "y": 3}, "Tiles": [[0, 0, 1], [0, 0, 0], [0, 0, 1]],
      "Gears": [[0, 1, 10], [3, 0, 2], [5, 1, 10]], "par": 1})");
  // CHAPTER is a placeholder in the entry of Lines, replaced further down by that chapter's rules
  // or by nothing. Until then the text is not valid JSON. The rules of Meet stay in force in every
  // case and meet.json satisfies them, so no expected line names that chapter's own rules.
  const std::string chapters = R"("levels": ["dl.json", "lu.json", "rd.json", "ur.json", "h.json", "v.json", "fb.json", "meet.json"],
      "chapters": [{"name": "Corners", "first": "dl.json"}, {"name": "Lines", "first": "h.json"CHAPTER}, {"name": "Meet", "first": "meet.json",
                    "rules": {"oneAnswer": true, "minStarts": 2, "minJamChances": 1, "drivesMeet": true, "someSpares": true}}])";
  struct Case {
    const char* why;
    std::string rules, linesRules;  // the set's, the chapter "Lines"'s
    std::vector<std::string> faults;
  };
  const std::string db = dir.string() + "/rules.json";
  // meet.json has five fixed pieces on nine cells: two Starts, the End and two Blocks on Locked
  // tiles. That is 5/9, about 0.556, so a limit of 0.56 holds and 0.5 does not. Meet and Lines
  // both peak at difficulty 2.00, and a tie already breaks "climb". In the last case fb.json has
  // no line about minPieces, as it has two movable pieces, and the missing spares are reported
  // once for the chapter, not once per level.
  const std::vector<Case> cases = {
      {"every rule held", R"({"minLevels": 8, "levelsWithTwoStarts": 1, "levelsWithAJam": 1, "maxFixedShare": 0.56, "minTilePixels": 48,
          "hardest": {"levels": 2, "chapters": 2}})", R"({"oneAnswer": true, "maxGreedy": 1, "minPieces": 1})", {}},
      {"the set's rules broken",
       R"({"minLevels": 9, "levelsWithTwoStarts": 2, "levelsWithAJam": 2, "maxFixedShare": 0.5, "climb": true, "hardest": {"levels": 2, "chapters": 1}})", "{}",
       {"meet.json: pieces that cannot be lifted (Starts, Ends, pieces on Locked tiles) on 5 of its 9 cells (56 %): the set's rules allow 50 % at most",
        "rules.json: 8 levels: the set's rules want 9 at least", "rules.json: 1 level has two Starts or more: the set's rules want 2 at least",
        "rules.json: 1 level offers a jam in one drop from the start: the set's rules want 2 at least",
        "meet.json: the hardest level of chapter \"Meet\" (difficulty 2.00) is no harder than fb.json, the hardest of chapter \"Lines\" (2.00): the set's "
        "rules want each chapter's hardest level harder than the last chapter's",
        "fb.json: difficulty 2.00, among the 2 hardest levels, in chapter \"Lines\": the set's rules want them in the last 1 chapter"}},
      {"a chapter's rules broken", "{}", R"({"maxGreedy": 0.5, "minPieces": 2, "minStarts": 2, "minJamChances": 1, "drivesMeet": true, "someSpares": true})",
       {"h.json: greedy 1.000: chapter \"Lines\" wants 0.500 at most", "h.json: 1 movable piece: chapter \"Lines\" wants 2 at least",
        "h.json: 1 Start: chapter \"Lines\" wants 2 at least", "h.json: no drop from the start jams: chapter \"Lines\" wants 1 drop that jams at least",
        "h.json: in its answer no gear is driven from two Starts: chapter \"Lines\" wants the drives to meet",
        "v.json: greedy 1.000: chapter \"Lines\" wants 0.500 at most", "v.json: 1 movable piece: chapter \"Lines\" wants 2 at least",
        "v.json: 1 Start: chapter \"Lines\" wants 2 at least", "v.json: no drop from the start jams: chapter \"Lines\" wants 1 drop that jams at least",
        "v.json: in its answer no gear is driven from two Starts: chapter \"Lines\" wants the drives to meet",
        "fb.json: greedy 1.000: chapter \"Lines\" wants 0.500 at most", "fb.json: 1 Start: chapter \"Lines\" wants 2 at least",
        "fb.json: no drop from the start jams: chapter \"Lines\" wants 1 drop that jams at least",
        "fb.json: in its answer no gear is driven from two Starts: chapter \"Lines\" wants the drives to meet",
        "rules.json: no level of chapter \"Lines\" has a spare piece (a movable gear its answer leaves out): its rules want some"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string text = "{" + chapters + ", \"rules\": " + c.rules + "}";
    // The 7 is the length of the word CHAPTER. The inserted text brings its own leading comma, so
    // the entry is well formed with the rules and also when the word is replaced by nothing.
    text.replace(text.find("CHAPTER"), 7, ", \"rules\": " + c.linesRules);
    Write("rules.json", text);
    const Ran r = Run({"check", "--quiet", db});
    EXPECT_EQ(r.status, c.faults.empty() ? LevelsTool::kExitOk : LevelsTool::kExitFault) << r.out << r.err;
    std::vector<std::string> lines = r.OutLines();
    // Stops the test here if there is no output, because pop_back on an empty vector is undefined.
    // The likely cause, an error in the database, would be on standard error, so that is what gets
    // printed.
    ASSERT_FALSE(lines.empty()) << r.err;
    lines.pop_back();  // the summary
    for (std::string& l : lines)
      for (std::size_t at; (at = l.find(dir.string() + "/")) != std::string::npos;) l.erase(at, dir.string().size() + 1);
    EXPECT_EQ(lines, c.faults);
  }

  // A rule no set has, or of the wrong kind, is the database's error: nothing is checked.
  const std::pair<std::string, std::string> wrong[] = {
      {R"({"minLevel": 3})", "field \"rules.minLevel\": no such rule (the rules: minLevels, climb, hardest, levelsWithTwoStarts, levelsWithAJam, "
                             "maxFixedShare, minTilePixels)"},
      {R"({"climb": 1})", "field \"rules.climb\": expected true or false, found 1"},
      {R"({"maxFixedShare": 1.5})", "field \"rules.maxFixedShare\": expected a number from 0 to 1, found 1.5"},
      {R"({"hardest": {"levels": 3}})", "field \"rules.hardest\": expected {\"levels\": N, \"chapters\": K}: the N hardest levels lie in the last K chapters"},
  };
  // Each of these databases is wrong in one rule only. The complaint has to name the field by its
  // full path and, where a value is wrong, say what was expected.
  for (const auto& [rules, error] : wrong) {
    std::string text = "{" + chapters + ", \"rules\": " + rules + "}";
    text.replace(text.find("CHAPTER"), 7, "");
    Write("rules.json", text);
    const Ran r = Run({"check", "--quiet", db});
    EXPECT_EQ(r.status, LevelsTool::kExitFault);
    // Not even the summary may appear: output with a count of faults would look as if the levels
    // had been checked.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Level database " + db + ": " + error + "\n");
  }
}

// With level files in place of a database the tool judges each level by itself, and the summary
// has no part about chapters.
TEST_F(LevelsToolTest, CheckTakesLevelFilesOnTheirOwn) {
  const std::string fb = Write("fb.json", kCovering[6].second);
  const std::string wrong = Write("wrong.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 5], [2, 0]], "par": 2})");
  Ran r = Run({"check", "--quiet", fb});
  EXPECT_EQ(r.status, LevelsTool::kExitOk) << r.out;
  EXPECT_EQ(r.out, "check: 1 level, par 2 to 2: no faults\n");
  // The rules of one level, none of a database (no chapter, no piece kinds): a copy of a level
  // is no fault here.
  r = Run({"check", "--quiet", fb, wrong, Write("copy.json", kCovering[6].second)});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  // The range comes from the solver, not from the files: all three levels record par 2, yet the
  // line says 1 to 2 because wrong.json is solved in 1.
  EXPECT_EQ(r.out, wrong + ": recorded par 2, the solver's is 1\ncheck: 3 levels, par 1 to 2: 1 fault\n");
  // A database among level files is a wrong command line.
  r = Run({"check", fb, WriteCovering()});
  EXPECT_EQ(r.status, LevelsTool::kExitUsage);
  EXPECT_EQ(r.err, "cogsong-levels check: \"" + dir.string() + "/db.json\" is a level database: check takes one database or level files\n");
}

// Two different failures: a database that reads well but lacks pieces still gets its levels
// checked and a summary, while one that contradicts itself is refused before any check.
TEST_F(LevelsToolTest, CheckWantsEveryPieceKindAndALockedTileAndAReadableDatabase) {
  Write("h.json", kCovering[4].second);
  Ran r = Run({"check", "--quiet", Write("db.json", R"({"levels": ["h.json"]})")});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  const std::string db = dir.string() + "/db.json";
  for (const char* kind : {"FourDir", "StraightV", "Cross_U_R", "Cross_R_D", "Cross_D_L", "Cross_L_U", "Block"})
    EXPECT_NE(r.out.find(db + ": no level has a " + std::string(kind) + "\n"), std::string::npos) << kind;
  // The kind that h.json does contain must not be reported; without this, a check that listed
  // every kind would pass the loop above.
  EXPECT_EQ(r.out.find("no level has a StartghtH"), std::string::npos);
  EXPECT_NE(r.out.find(db + ": no level has a Locked tile\n"), std::string::npos);
  // Seven missing kinds and the missing Locked tile make the eight faults.
  EXPECT_NE(r.out.find("check: 1 level, par 1 to 1, 0 chapters: 8 faults"), std::string::npos) << r.out;

  // The chapter starts at a level that "levels" does not list, so there is no place where it could
  // begin.
  r = Run({"check", Write("bad.json", R"({"levels": ["h.json"], "chapters": [{"name": "A", "first": "x.json"}]})")});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Level database " + dir.string() + "/bad.json: field \"chapters[0].first\": \"x.json\" is not in \"levels\"\n");
}

TEST_F(LevelsToolTest, RateGivesTheDifficultyAndItsMeasures) {
  // Two Starts of one colour and a StartghtH beside the FourDir: dropped between the Starts it
  // jams.
  const std::string jams = Write("jams.json", R"({"size": {"x": 3, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0], [0, 0, 0]],
      "Gears": [[1, 3, 5], [0, 0, 0], [1, 0, 2]]})");
  Ran r = Run({"rate", "--quiet", "--json", jams});
  ASSERT_EQ(r.status, LevelsTool::kExitOk) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  Rules::Workspace ws;
  // The expected figures come from the rules library, called on the same file. The test therefore
  // holds that the tool passes the verdict on unchanged, and it needs no edit when the way
  // difficulty is measured changes.
  const Rules::LevelVerdict v = Rules::JudgeLevel(Rules::ReadLevel(nlohmann::json::parse(Engine::ReadDataFile(jams, "x")), jams), GameConfiguration{});
  EXPECT_EQ(j["file"], jams);
  EXPECT_EQ(j["par"], v.par);
  EXPECT_EQ(j["answers"], v.answers);
  EXPECT_EQ(j["answersAtLeast"], false);
  EXPECT_NEAR(j["greedy"].get<double>(), v.greedy, 0.001);
  EXPECT_EQ(j["jamChances"], v.jamChances);
  // Keeps the comparison above from passing with zero on both sides: this board was built to offer
  // a jam.
  EXPECT_GT(v.jamChances, 0);
  EXPECT_NEAR(j["difficulty"].get<double>(), v.difficulty, 0.01);
  r = Run({"rate", "--quiet", jams});
  EXPECT_EQ(r.out.rfind(jams + ": difficulty ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(": par " + std::to_string(v.par) + ", "), std::string::npos) << r.out;
  // A level that cannot be won has no difficulty; nor has one won before a move.
  r = Run({"rate", "--quiet", Write("stuck.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 4], [0, 0], [2, 0]]})"),
           Write("won.json", R"({"size": {"x": 3, "y": 1}, "Tiles": [[0], [0], [0]], "Gears": [[1], [3], [2]]})")});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  EXPECT_NE(r.err.find("stuck.json: no difficulty: it cannot be won\n"), std::string::npos) << r.err;
  // Both refusals are there, so the first level without a difficulty does not end the run for the
  // second.
  EXPECT_NE(r.err.find("won.json: no difficulty: it is won before a move\n"), std::string::npos) << r.err;
}

TEST_F(LevelsToolTest, GenerateWritesSolvedLevelsOnceEachAndTheSameForTheSameSeed) {
  const fs::path out = dir / "out";
  fs::create_directories(out);
  // Three levels from seed 40 on, each on 4 x 3 cells with two FourDirs, a StraightV, a Block and
  // one Locked tile. A minimum par of 2 rules out boards that fall to a single move.
  const std::vector<std::string> args = {"generate", "--quiet", "--size", "4x3", "--pieces", "FourDir:2,StraightV,Block", "--locked", "1",
                                         "--seed", "40", "--count", "3", "--min-par", "2", "--out", out.string()};
  Ran r = Run(args);
  ASSERT_EQ(r.status, LevelsTool::kExitOk) << r.err;
  // Files are named after the seeds 40, 41 and 42. Each is read back and solved afresh, so the
  // test relies on the board in the file and not on what the generator says about it.
  for (int seed = 40; seed < 43; ++seed) {
    const std::string file = (out / ("gen-" + std::to_string(seed) + ".json")).string();
    SCOPED_TRACE(file);
    ASSERT_TRUE(fs::exists(file));
    const Rules::LevelFile level = Rules::ReadLevelFile(Engine::ReadJsonFile(file, "Level file"), file);
    const Rules::SolveResult s = Rules::Solve(level.board, GameConfiguration{});
    ASSERT_EQ(s.status, Rules::SolveStatus::Solved);
    EXPECT_GE(s.par, 2);
    EXPECT_EQ(level.par, s.par) << "the par it records is the solver's";
    int fourDirs = 0, locked = 0;
    for (std::size_t c = 0; c < level.board.CellCount(); ++c) {
      // A true comparison adds 1, so these sums count the FourDirs and the Locked tiles over the
      // whole board.
      fourDirs += level.board.PieceAt(c) == GearType::FourDir;
      locked += level.board.TileAt(c) == TileType::Locked;
    }
    EXPECT_EQ(fourDirs, 2);
    EXPECT_EQ(locked, 1);
  }
  const std::string first = (out / "gen-40.json").string();
  const std::string before = Engine::ReadDataFile(first, "x");
  r = Run(args);
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  EXPECT_NE(r.err.find(first + ": exists already; nothing written (--force writes over it)"), std::string::npos) << r.err;
  // Removing the file first shows that the later bytes were written by the second run and not left
  // from the first. The force flag is still needed, because the files for seeds 41 and 42 are
  // there.
  fs::remove(first);
  std::vector<std::string> again = args;
  again.push_back("--force");
  ASSERT_EQ(Run(again).status, LevelsTool::kExitOk);
  EXPECT_EQ(Engine::ReadDataFile(first, "x"), before) << "the same seed makes the same level";
}

TEST_F(LevelsToolTest, EncodeGivesOneCodeALineAndDecodeGivesTheLevelBackOrOneLineWhy) {
  WriteCovering();
  const std::string unsolvable = Write("none.json", R"({"size": {"x": 3, "y": 1}, "Tiles": [[0], [0], [0]], "Gears": [[1], [0], [2]]})");
  const std::string won = Write("won.json", R"({"size": {"x": 2, "y": 1}, "Tiles": [[0], [0]], "Gears": [[1], [2]]})");
  // Good and refused files alternate, so the run shows that a refusal does not stop the files
  // after it. The two codes belong to dl.json and fb.json in that order: codes[0] is dl.json and
  // codes[1] is fb.json below.
  const Ran enc = Run({"encode", (dir / "dl.json").string(), unsolvable, (dir / "fb.json").string(), won, (dir / "missing.json").string()});
  EXPECT_EQ(enc.status, LevelsTool::kExitFault);
  const std::vector<std::string> codes = enc.OutLines();
  ASSERT_EQ(codes.size(), 2u) << enc.out;
  // One line per file refused: naming it and why.
  std::istringstream err(enc.err);
  std::vector<std::string> lines;
  for (std::string l; std::getline(err, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 3u) << enc.err;
  EXPECT_NE(lines[0].find("none.json: no code: This level cannot be won."), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("won.json: no code: This level is won before a move"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("missing.json"), std::string::npos) << lines[2];

  // Back: the same board with its par, on standard output or into a file.
  const Ran dec = Run({"decode", codes[1]});
  ASSERT_EQ(dec.status, LevelsTool::kExitOk) << dec.err;
  const Rules::LevelFile back = Rules::ReadLevelFile(nlohmann::json::parse(dec.out), "out");
  const Rules::LevelFile fb = Rules::ReadLevelFile(Engine::ReadJsonFile((dir / "fb.json").string(), "Level file"), "fb");
  EXPECT_TRUE(back.board == fb.board);
  // The par came back through the code: fb.json records 2, and decode was given nothing but the
  // code.
  EXPECT_EQ(back.par, 2);
  const std::string out = (dir / "back.json").string();
  ASSERT_EQ(Run({"decode", codes[0], "-o", out}).status, LevelsTool::kExitOk);
  EXPECT_TRUE(Rules::ReadLevelFile(Engine::ReadJsonFile(out, "Level file"), out).board ==
              Rules::ReadLevelFile(Engine::ReadJsonFile((dir / "dl.json").string(), "Level file"), "dl").board);

  // A bad code: one line, status 1, nothing written.
  std::string typo = codes[0];
  // Position 6 lies past the four leading characters, so the change hits the body of the code.
  // Choosing between two letters makes sure that the character really changes, whatever it was.
  typo[6] = typo[6] == 'A' ? 'B' : 'A';
  // Four kinds of damage: cut short after nine characters, one character altered, no code at all,
  // and the right body behind a different start.
  for (const std::string& bad : {codes[0].substr(0, 9), typo, std::string("hello"), std::string("CG7-") + codes[0].substr(4)}) {
    const std::string target = (dir / "bad.json").string();
    const Ran r = Run({"decode", bad, "-o", target});
    EXPECT_EQ(r.status, LevelsTool::kExitFault) << bad;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("cogsong-levels decode: This ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(target));
  }
}


// Compares what the commands write with what the library's own EndlessLevel and DailyLevel return
// for the same number or date. If the two drifted apart, the file would no longer show the board a
// player gets.
TEST_F(LevelsToolTest, EndlessAndDailyWriteTheGamesBoardsAsLevelFiles) {
  struct Case {
    std::vector<std::string> args;
    Rules::GeneratedLevel want;
  };
  const Case cases[] = {
      {{"endless", "7"}, Rules::EndlessLevel(7, GameConfiguration{})},
      {{"daily", "2025-03-14"}, Rules::DailyLevel({2025, 3, 14}, GameConfiguration{})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const std::string file = (dir / (c.args.front() + ".json")).string();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", file});
    Ran r = Run(args);
    ASSERT_EQ(r.status, LevelsTool::kExitOk) << r.err;
    EXPECT_EQ(r.out.rfind("wrote " + file + ": ", 0), 0u) << r.out;
    const Rules::LevelFile level = Rules::ReadLevelFile(Engine::ReadJsonFile(file, "Level file"), file);
    EXPECT_EQ(level.board, c.want.board) << "the game's own board";
    EXPECT_EQ(level.par, c.want.solution.par);
    // Never over a file unless --force; without -o the level file is printed.
    r = Run(args);
    // The arguments are the same as in the run before, so the only difference is that the file is
    // now there.
    EXPECT_EQ(r.status, LevelsTool::kExitFault);
    EXPECT_EQ(r.err, file + ": exists already; nothing written (--force writes over it)\n");
    args.push_back("--force");
    EXPECT_EQ(Run(args).status, LevelsTool::kExitOk);
    // Uses the case's own arguments, which have no -o. Standard output must then hold the level
    // file and nothing else, or the parse would throw.
    r = Run(c.args);
    EXPECT_EQ(Rules::ReadLevel(nlohmann::json::parse(r.out), "out"), c.want.board);
  }
}

TEST_F(LevelsToolTest, MinimiseDropsWhatChangesNeitherTheAnswersNorThePar) {
  // The wall between the Start and the End makes the three FourDirs go round below it; the
  // column on the right (a wall, a fixed StraightV, a spare Block) changes nothing.
  const std::string level = Write("mini.json", R"({"size": {"x": 4, "y": 3}, "Tiles": [[0, 0, 0], [1, 0, 0], [0, 0, 0], [1, 1, 0]],
      "Gears": [[1, 0, 3], [10, 0, 3], [2, 0, 3], [10, 4, 10]]})");
  const std::string out = (dir / "small.json").string();
  const Ran r = Run({"minimise", level, "-o", out});
  ASSERT_EQ(r.status, LevelsTool::kExitOk) << r.err;
  // The order of the removals is part of the expectation. The column x = 3 can go only after the
  // wall, the StraightV and the Block have left it empty. The wall at (1, 0) stays, drawn as [B],
  // because without it the gap between the Start and the End would open and one FourDir would win.
  EXPECT_EQ(r.out, level + ": removed 4 things (the par 3 and the answers stay)\n"
                           "  the wall at (3, 0)\n  the fixed StraightV at (3, 1)\n  the spare Block at (3, 2)\n  the column x = 3\n"
                           "wrote " + out + ": 3 x 3\n S [B] E \n .  .  . \n F  F  F \n");
  const Rules::LevelFile small = Rules::ReadLevelFile(Engine::ReadJsonFile(out, "Level file"), out);
  Rules::SolveOptions o;
  // Asks the solver to count the answers too. Par and number of answers are the two things
  // minimising must preserve, so both boards are solved with the same options.
  o.countAnswers = true;
  const Rules::SolveResult before = Rules::Solve(Rules::ReadLevel(Engine::ReadJsonFile(level, "x"), level), GameConfiguration{}, o);
  const Rules::SolveResult after = Rules::Solve(small.board, GameConfiguration{}, o);
  EXPECT_EQ(after.par, before.par);
  EXPECT_EQ(small.par, before.par);
  EXPECT_EQ(after.answers, before.answers);
  // Nothing to take from a level already minimal; a level that cannot be won is refused.
  EXPECT_NE(Run({"minimise", out}).err.find(out + ": nothing to remove (the par 3 and the answers stay)\n"), std::string::npos);
  const Ran stuck = Run({"minimise", Write("stuck.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 4], [0, 0], [2, 0]]})")});
  EXPECT_EQ(stuck.status, LevelsTool::kExitFault);
  EXPECT_EQ(stuck.err, dir.string() + "/stuck.json: cannot be minimised: it must be solved, not won before a move, and have all its answers counted\n");
}

TEST_F(LevelsToolTest, RenderDrawsTheBoardAloneAndTheSolutionAsNumberedArrows) {
  // The FourDir goes up to the gap between the Start and the End: one move, up one tile.
  const std::string level = Write("up.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 3], [2, 0]]})");
  const std::string plain = (dir / "plain.png").string(), solved = (dir / "solved.png").string();
  Ran r = Run({"render", level, "-o", plain, "--tile", "40"});
  ASSERT_EQ(r.status, LevelsTool::kExitOk) << r.err;
  // With tiles of 40 pixels the width is 3 x 40 plus a margin of 20 on both sides, 160, and the
  // height is 2 x 40 plus 40, 120.
  EXPECT_EQ(r.out, "wrote " + plain + ": " + level + ", 160 x 120 pixels\n") << "the board and half a tile round it";
  r = Run({"render", level, "-o", solved, "--tile", "40", "--solution"});
  ASSERT_EQ(r.status, LevelsTool::kExitOk) << r.err;
  EXPECT_EQ(r.out, "wrote " + solved + ": " + level + ", 160 x 120 pixels, the 1 move of a shortest solution\n");
  Engine::Rendering::Image a, b;
  ASSERT_TRUE(Engine::Rendering::LoadPng(plain, a));
  ASSERT_TRUE(Engine::Rendering::LoadPng(solved, b));
  // The size is fixed before pixels are compared, since the positions below are worked out from a
  // picture of 160 x 120.
  ASSERT_EQ(a.width, 160);
  ASSERT_EQ(a.height, 120);
  // The arrow runs up the middle column, between the piece's centre (80, 80) and the gap's (80,
  // 40); the corners of the picture are the board's background in both.
  auto differs = [&](int x, int y) { return a.argb[static_cast<std::size_t>(y * a.width + x)] != b.argb[static_cast<std::size_t>(y * b.width + x)]; };
  EXPECT_TRUE(differs(80, 62)) << "the arrow's shaft";
  EXPECT_FALSE(differs(2, 2));
  EXPECT_FALSE(differs(20, 60)) << "the Start's tile, off the arrow";
  // No solution to draw; a folder is no picture.
  r = Run({"render", Write("stuck.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 4], [0, 0], [2, 0]]})"),
           "-o", (dir / "stuck.png").string(), "--solution"});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  EXPECT_EQ(r.err, dir.string() + "/stuck.json: no solution to draw: it cannot be won\n");
  // The refusal has to come before the output is opened, or an empty picture would be left behind.
  EXPECT_FALSE(fs::exists(dir / "stuck.png"));
  r = Run({"render", level, "-o", dir.string()});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  EXPECT_EQ(r.err.rfind(dir.string() + ": ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(LevelsToolTest, WrongCommandLinesAreOneLineAndStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Entries with only the program's name fix the start of the line and leave the rest open; the
  // others give the whole line. In the 2x2 case three FourDirs with a Start and an End make five
  // pieces for four cells. The date 2025-02-30 has the right form but is no day of the calendar,
  // so the form alone is not enough.
  const std::vector<Case> cases = {
      {{"solv", "a.json"}, "cogsong-levels: "},
      {{"solve"}, "cogsong-levels: "},
      {{"generate", "--size", "4by3", "--pieces", "FourDir"}, "cogsong-levels generate: --size: \"4by3\": expected WIDTHxHEIGHT, such as 5x7\n"},
      {{"generate", "--size", "4x3", "--pieces", "FourDir,Gear"},
       "cogsong-levels generate: --pieces: unknown piece \"Gear\" (the movable pieces: FourDir, StraightV, StartghtH, Cross_U_R, Cross_R_D, Cross_D_L, Cross_L_U, Block)\n"},
      {{"generate", "--size", "4x3", "--pieces", "FourDir:0"}, "cogsong-levels generate: --pieces: \"FourDir:0\": expected NAME or NAME:COUNT with a count from 1 to 4096\n"},
      {{"generate", "--size", "2x2", "--pieces", "FourDir:3"}, "cogsong-levels generate: more pieces than cells\n"},
      {{"generate", "--size", "4x3", "--pieces", "FourDir", "--min-par", "3", "--max-par", "2"}, "cogsong-levels generate: --max-par 2 is below --min-par 3\n"},
      {{"daily", "2025-02-30"}, "cogsong-levels daily: \"2025-02-30\": expected a date YYYY-MM-DD of the years 1 to 9999, such as 2025-03-14\n"},
      {{"endless", "0"}, "cogsong-levels: "},
      {{"minimise"}, "cogsong-levels: "},
  };
  for (const Case& c : cases) {
    const Ran r = Run(c.args);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(r.status, LevelsTool::kExitUsage);
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    // Exactly one newline means one line: a usage text printed along with the error would fail
    // here.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(Run({"--help"}).status, LevelsTool::kExitOk);
  const Ran version = Run({"--version"});
  EXPECT_EQ(version.status, LevelsTool::kExitOk);
  EXPECT_EQ(version.out.rfind("cogsong-levels ", 0), 0u) << version.out;
}

// Covers what a user sees while a long run is going on. The two files are chosen for their length:
// h.json is done at once, and roomy.json searches long enough for the bar to be drawn more than
// once.
TEST_F(LevelsToolTest, ProgressIsABarOnATerminalAndOneLineOtherwiseAndCtrlCStopsWithWhatWasFound) {
  const std::string roomy = Write("roomy.json", kRoomy);
  const std::string h = Write("h.json", kCovering[4].second);
  // Not a terminal: nothing while it runs, one line at the end.
  Ran r = Run({"solve", h, roomy});
  ASSERT_EQ(r.status, LevelsTool::kExitOk);
  std::istringstream lines(r.err);
  std::vector<std::string> err;
  for (std::string l; std::getline(lines, l);) err.push_back(l);
  ASSERT_EQ(err.size(), 1u) << r.err;
  EXPECT_EQ(err[0].rfind("cogsong-levels solve: 2 files, ", 0), 0u) << err[0];
  EXPECT_NE(err[0].find(" networks searched in "), std::string::npos) << err[0];
  // With --quiet the closing line goes too, so standard error is left for faults alone.
  EXPECT_EQ(Run({"solve", "--quiet", h, roomy}).err, "");

  // A terminal: a bar over the whole run, its share growing, erased at the end; no line after.
  r = Run({"solve", h, roomy}, /*terminal=*/true);
  EXPECT_EQ(r.err.rfind("\r[", 0), 0u) << r.err;
  std::vector<int> shares;
  // The percentage follows the bar's closing bracket and a space, so the number is read two
  // characters on. stoi stops at the first character that is not a digit, and stepping on by one
  // finds the next drawing of the bar.
  for (std::size_t at = 0; (at = r.err.find("] ", at)) != std::string::npos; ++at) shares.push_back(std::stoi(r.err.substr(at + 2)));
  ASSERT_GE(shares.size(), 2u);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  // Each of the two files counts for half the run, so once h.json is done the share is at 50 or
  // more.
  EXPECT_GE(shares.front(), 50) << "the first file is done before the second one's bar";
  EXPECT_LE(shares.back(), 100);
  // These four characters are a carriage return and the three of the terminal sequence that clears
  // to the end of the line, so the prompt comes back on an empty line.
  EXPECT_EQ(r.err.substr(r.err.size() - 4), "\r\033[K") << "the bar is erased when the run ends";

  // Ctrl-C: the files before it are answered, the one under way says where it stopped.
  std::atomic<bool> cancel{true};
  r = Run({"solve", "--quiet", roomy, h}, false, &cancel);
  EXPECT_EQ(r.status, LevelsTool::kExitInterrupted);
  EXPECT_EQ(r.out.rfind(roomy + ": interrupted after ", 0), 0u) << r.out;
  r = Run({"check", "--quiet", WriteCovering()}, false, &cancel);
  EXPECT_EQ(r.status, LevelsTool::kExitInterrupted);
  EXPECT_NE(r.out.find("check: interrupted at "), std::string::npos) << r.out;
}

TEST(LevelText, WritesTheLayoutOfTheShippedFilesAndReadsBack) {
  Rules::Board b(3, 2);
  b.SetPiece({0, 0}, GearType::Start);
  b.SetPiece({1, 1}, GearType::Cross_L_U);
  b.SetTile({1, 1}, TileType::Locked);
  b.SetPiece({2, 0}, GearType::End);
  // The par is written as given, without solving: the one piece besides the Start and the End
  // stands on a Locked tile, so nothing on this board can move, and 3 is still recorded.
  const std::string text = LevelsTool::LevelFileText(b, 3);
  // The arrays are listed by column: the second group is x = 1, and its second entry, y = 1, holds
  // both the Locked tile and the piece. The text is compared to the last space because the layout
  // itself is what the test protects.
  EXPECT_EQ(text,
            "{ \"size\": {\"x\": 3, \"y\": 2},\n"
            "  \"Tiles\": [[0, 0], [0, 1], [0, 0]],\n"
            "  \"Gears\": [[1, 0], [0, 9], [2, 0]],\n"
            "  \"par\": 3 }\n");
  const Rules::LevelFile back = Rules::ReadLevelFile(nlohmann::json::parse(text), "x");
  EXPECT_EQ(back.board, b);
  EXPECT_EQ(back.par, 3);
  // The picture has one line per row, top row first, so it reads across where the file's arrays
  // read down. Brackets mark a Locked tile, and the corner sign shows the two sides the Cross_L_U
  // faces, left and up.
  EXPECT_EQ(LevelsTool::BoardPicture(b), " S  .  E \n . [\u2518] . \n");
}

}  // namespace
