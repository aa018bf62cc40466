// The level tool in-process (LevelsTool::Run with string streams): solve, check, rate and
// generate on small level files written here; the faults check names, one line each; the
// interrupt; progress; the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/data_file.h"
#include "puzzle/rules/level_reader.h"
#include "puzzle/rules/solver.h"
#include "tools/cogsong-levels/database_check.h"
#include "tools/cogsong-levels/level_text.h"
#include "tools/cogsong-levels/levels_tool.h"

namespace {

namespace fs = std::filesystem;

// Levels of one or two moves: together they hold every movable piece kind and a Locked tile.
// In the order of their difficulty (the 2 x 2 corners are forced: one move, one place).
const std::vector<std::pair<std::string, std::string>> kCovering = {
    {"dl.json", R"({"size": {"x": 2, "y": 2}, "Tiles": [[0, 0], [0, 0]], "Gears": [[1, 8], [0, 2]], "par": 1})"},
    {"lu.json", R"({"size": {"x": 2, "y": 2}, "Tiles": [[0, 0], [0, 0]], "Gears": [[9, 1], [2, 0]], "par": 1})"},
    {"rd.json", R"({"size": {"x": 2, "y": 2}, "Tiles": [[0, 0], [0, 0]], "Gears": [[0, 1], [2, 7]], "par": 1})"},
    {"ur.json", R"({"size": {"x": 2, "y": 2}, "Tiles": [[0, 0], [0, 0]], "Gears": [[1, 0], [6, 2]], "par": 1})"},
    {"h.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 5], [2, 0]], "par": 1})"},
    {"v.json", R"({"size": {"x": 2, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0]], "Gears": [[1, 0, 2], [0, 4, 0]], "par": 1})"},
    // The Block first, then the FourDir; the Locked tile below the End is a trap.
    {"fb.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 1]], "Gears": [[1, 3], [10, 0], [2, 0]], "par": 2})"},
};

// Gives each test a folder of its own and runs the tool inside the test process. Write puts a
// level or database there and returns its path, Run passes such paths to the tool and collects the
// status and both output streams.
class LevelsToolTest : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests apart when several run at the same time.
  fs::path dir = fs::temp_directory_path() / ("cogsong_levels_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // A run that was killed may have left files under the same name, and generate refuses to write
    // over existing ones.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  // Writes the covering levels and a database that lists them in the same order, and returns the
  // database's path. A chapter gives only its first file and reaches to the start of the next, so
  // Corners holds four levels and Lines three.
  std::string WriteCovering() {
    for (const auto& [name, text] : kCovering) Write(name, text);
    return Write("db.json", R"({"levels": ["dl.json", "lu.json", "rd.json", "ur.json", "h.json", "v.json", "fb.json"],
        "chapters": [{"name": "Corners", "first": "dl.json"}, {"name": "Lines", "first": "h.json"}]})");
  }

  // The two streams are kept apart because the tests also check which of them a message goes to.
  struct Ran {
    int status;
    std::string out, err;
    std::vector<std::string> OutLines() const {
      std::vector<std::string> lines;
      std::istringstream s(out);
      for (std::string l; std::getline(s, l);) lines.push_back(l);
      return lines;
    }
  };
  // By default the output is not a terminal and nothing can interrupt the run. A cancel flag is
  // passed as a pointer, so the caller's flag has to live until Run returns.
  Ran Run(std::vector<std::string> args, bool terminal = false, const std::atomic<bool>* cancel = nullptr) {
    std::ostringstream out, err;
    LevelsTool::Io io{out, err, terminal, cancel};
    const int status = LevelsTool::Run(args, io);
    return {status, out.str(), err.str()};
  }
};

TEST_F(LevelsToolTest, SolvePrintsTheMovesOrProvesThereAreNone) {
  // Index 4 is h.json: tests pick levels out of kCovering by position, so a new entry belongs at
  // the end or the indexes here must change.
  const std::string h = Write("h.json", kCovering[4].second);
  // The gap between Start and End lies in a row, but the only piece is a StraightV, which cannot
  // join them. It can stand on the four cells that Start and End leave free, hence 4 states.
  const std::string stuck = Write("stuck.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 4], [0, 0], [2, 0]]})");
  // The FourDir already joins Start and End, so the search ends on its first board with par 0 and
  // no moves.
  const std::string won = Write("won.json", R"({"size": {"x": 3, "y": 1}, "Tiles": [[0], [0], [0]], "Gears": [[1], [3], [2]]})");
  const std::string broken = Write("broken.json", R"({"size": {"x": 3, "y": 1}, "Tiles": [[0], [0], [0]], "Gears": [[1], [12], [2]]})");

  Ran r = Run({"solve", "--json", h, stuck, won, broken});
  // One bad file makes the status a fault, but the other three are still answered, in the order
  // given.
  EXPECT_EQ(r.status, LevelsTool::kExitFault) << "a file that does not load";
  EXPECT_EQ(r.OutLines(), (std::vector<std::string>{
                              "{\"file\": \"" + h + "\", \"par\": 1, \"solutions\": 1, \"states\": 4, \"moves\": [[1, 1, 1, 0]]}",
                              "{\"file\": \"" + stuck + "\", \"par\": null, \"solutions\": 0, \"states\": 4, \"moves\": []}",
                              "{\"file\": \"" + won + "\", \"par\": 0, \"solutions\": 1, \"states\": 1, \"moves\": []}",
                          }));
  // Progress is not turned off here, but no search reaches 1000 states, so the load error is all
  // there is on the error stream.
  EXPECT_EQ(r.err, "Level file " + broken + ": field \"Gears[1][0]\": unknown GearType value 12\n");

  r = Run({"solve", "--quiet", h, stuck});
  EXPECT_EQ(r.status, LevelsTool::kExitOk) << "unsolvable is an answer";
  EXPECT_EQ(r.out, h + ": par 1, 1 shortest solution, 4 states searched\n  1. (1, 1) to (1, 0)\n" + stuck +
                       ": unsolvable: every one of the 4 boards reachable from the start was searched, and none is won\n");

  // A bound is no proof: the line says so, the JSON has no par, the status is a fault.
  const std::string roomy = Write("roomy.json", R"({"size": {"x": 4, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]],
      "Gears": [[1, 0, 6], [0, 0, 6], [0, 0, 6], [2, 0, 0]]})");
  // Three pieces of one kind on ten free cells allow up to 120 layouts, well over the bound of 20,
  // so the search stops without an answer.
  r = Run({"solve", "--quiet", "--max-states", "20", roomy});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  EXPECT_NE(r.out.find(roomy + ": gave up after 20 states"), std::string::npos) << r.out;
  r = Run({"solve", "--json", "--quiet", "--max-states", "20", roomy});
  EXPECT_NE(r.out.find("\"par\": null, \"solutions\": 0, \"states\": 20"), std::string::npos) << r.out;
  // JSON has no words for giving up: a null par looks the same as for an unsolvable level, so the
  // reason goes to the error stream.
  EXPECT_NE(r.err.find(roomy + ": gave up after 20 states"), std::string::npos) << r.err;
}

TEST_F(LevelsToolTest, CheckPassesASoundDatabaseWithASummaryOfItsChapters) {
  const std::string db = WriteCovering();
  const Ran r = Run({"check", "--quiet", db});
  EXPECT_EQ(r.status, LevelsTool::kExitOk) << r.out << r.err;
  // The whole line is compared. The difficulty of 1.0 in Corners is par 1 with nothing added,
  // since the forced move leaves no choice and no dead end.
  EXPECT_EQ(r.out,
            "check: 7 levels, par 1 to 2, 2 chapters: Corners (levels 1-4, par 1 to 1, difficulty 1.0 to 1.0); "
            "Lines (levels 5-7, par 1 to 2, difficulty 2.6 to 6.0): no faults\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(LevelsToolTest, CheckNamesEveryFaultOnALineOfItsOwn) {
  WriteCovering();
  // Each case: level files added after the covering ones, in a chapter of their own, and the
  // fault lines they must give (none other).
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, std::string>> levels;
    std::vector<std::string> faults;
  };
  // The closing brace is left off here and in kH3, so that a case can add a par field, or just the
  // brace to have none.
  const std::string kH = R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 5], [2, 0]])";
  // The same three pieces with a third row. The empty row is between Start and the piece, not at
  // an edge, so this does not count as the same board as h.json.
  const std::string kH3 = R"({"size": {"x": 3, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0], [0, 0, 0]], "Gears": [[1, 0, 0], [0, 0, 5], [2, 0, 0]])";
  // The Block in the gap, then the FourDir: par 2.
  const std::string kBlock = R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 3], [10, 0], [2, 0]], "par": 2})";
  // Par 4.
  const std::string kFour = R"({"size": {"x": 4, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]], "Gears": [[0, 0, 0], [2, 10, 10], [6, 0, 1], [0, 4, 0]], "par": 4})";
  // Faults are listed in the order they are found, level by level. In the case of the falling par,
  // the pars are 2, 1 and 4: the second is below the first, and the third is above 1 + 2. In the
  // case of the shifted layout, both copies name h.json, the first file with that board.
  const std::vector<Case> cases = {
      {"won before a move", {{"x.json", R"({"size": {"x": 3, "y": 1}, "Tiles": [[0], [0], [0]], "Gears": [[1], [3], [2]], "par": 0})"}},
       {"x.json: won before a move"}},
      {"cannot be won", {{"x.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 4], [0, 0], [2, 0]]})"}},
       {"x.json: cannot be won (every one of the 4 boards reachable from the start was searched)"}},
      {"no par", {{"x.json", kH3 + "}"}}, {"x.json: no par recorded (the solver's is 1)"}},
      {"a wrong par", {{"x.json", kH3 + R"(, "par": 3})"}}, {"x.json: recorded par 3, the solver's is 1"}},
      // A copy of h.json, and h.json with an empty column on the left.
      {"the same board, and the same layout shifted",
       {{"y.json", kH + R"(, "par": 1})"},
        {"x.json", R"({"size": {"x": 4, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0], [0, 0]], "Gears": [[0, 0], [1, 0], [0, 5], [2, 0]], "par": 1})"}},
       {"y.json: the same board as h.json (up to a shift or empty rows and columns at an edge)",
        "x.json: the same board as h.json (up to a shift or empty rows and columns at an edge)"}},
      {"the par falls, then jumps", {{"x.json", kBlock}, {"y.json", kH3 + R"(, "par": 1})"}, {"z.json", kFour}},
       {"y.json: par 1 after par 2 of x.json in chapter \"Case\": the par must not fall within a chapter",
        "y.json: difficulty 3.6 after 5.0 of x.json in chapter \"Case\": a chapter goes in the order of rate",
        "z.json: par 4 after par 1 of y.json in chapter \"Case\": a jump of more than 2"}},
      {"a file that does not load", {{"x.json", kH3 + R"(, "par": -1})"}},
       {"Level file x.json: field \"par\": expected a whole number of moves from 0 to 9999, found -1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each added name brings its own leading comma, so the list can follow the seven covering
    // names directly.
    std::string list;
    for (const auto& [name, text] : c.levels) {
      Write(name, text);
      list += ", \"" + name + "\"";
    }
    // The covering levels supply every piece kind and a Locked tile, so no fault about the whole
    // database gets mixed in. The chapter "Case" starts at the first added level, which is
    // therefore not compared with fb.json before it.
    const std::string db = Write("case.json", R"({"levels": ["dl.json", "lu.json", "rd.json", "ur.json", "h.json", "v.json", "fb.json")" + list +
                                                  R"(], "chapters": [{"name": "Corners", "first": "dl.json"}, {"name": "Lines", "first": "h.json"},
                                                      {"name": "Case", "first": ")" + c.levels.front().first + R"("}]})");
    const Ran r = Run({"check", "--quiet", db});
    EXPECT_EQ(r.status, LevelsTool::kExitFault);
    std::vector<std::string> lines = r.OutLines();
    ASSERT_FALSE(lines.empty());
    // The summary comes after the faults and is taken off, so that the rest can be compared with
    // the expected list as a whole.
    const std::string summary = lines.back();
    lines.pop_back();
    // Paths are the database's folder and the name.
    for (std::string& l : lines) {
      // A fault may name two files, so the folder is erased as often as it occurs in the line.
      for (std::size_t at; (at = l.find(dir.string() + "/")) != std::string::npos;) l.erase(at, dir.string().size() + 1);
    }
    EXPECT_EQ(lines, c.faults);
    EXPECT_NE(summary.find(std::to_string(c.faults.size()) + (c.faults.size() == 1 ? " fault" : " faults")), std::string::npos) << summary;
  }
}

TEST_F(LevelsToolTest, CheckWantsEveryPieceKindAndALockedTileAndAReadableDatabase) {
  Write("h.json", kCovering[4].second);
  // A database of this one level has a StartghtH and nothing else that is asked for: seven other
  // movable kinds and the Locked tile are missing, which makes 8 faults.
  Ran r = Run({"check", "--quiet", Write("db.json", R"({"levels": ["h.json"]})")});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  const std::string db = dir.string() + "/db.json";
  for (const char* kind : {"FourDir", "StraightV", "Cross_U_R", "Cross_R_D", "Cross_D_L", "Cross_L_U", "Block"})
    EXPECT_NE(r.out.find(db + ": no level has a " + std::string(kind) + "\n"), std::string::npos) << kind;
  // The kind that is present must not be reported.
  EXPECT_EQ(r.out.find("no level has a StartghtH"), std::string::npos);
  EXPECT_NE(r.out.find(db + ": no level has a Locked tile\n"), std::string::npos);
  EXPECT_NE(r.out.find("check: 1 level, par 1 to 1, 0 chapters: 8 faults"), std::string::npos) << r.out;

  r = Run({"check", Write("bad.json", R"({"levels": ["h.json"], "chapters": [{"name": "A", "first": "x.json"}]})")});
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  // With an unreadable database nothing was checked, so there is no summary either and the error
  // stream has the only line.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Level database " + dir.string() + "/bad.json: field \"chapters[0].first\": \"x.json\" is not in \"levels\"\n");
}

TEST_F(LevelsToolTest, RateGivesTheDifficultyAndWhatItIsMadeOf) {
  const std::string fb = Write("fb.json", kCovering[6].second);
  Ran r = Run({"rate", "--quiet", "--json", fb});
  ASSERT_EQ(r.status, LevelsTool::kExitOk) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["file"], fb);
  EXPECT_EQ(j["par"], 2);
  EXPECT_EQ(j["solutions"], 2);
  EXPECT_EQ(j["deadEnds"], 2) << "the FourDir or the Block dropped on the Locked tile below the End";
  // Difficulty is par plus bits plus log2(1 + dead ends). Here that is 2 + bits + log2(3), about
  // 3.6 + bits, and the 6.0 printed below leaves about 2.4 for the bits. The tolerance allows for
  // rounded numbers in the JSON.
  EXPECT_NEAR(j["difficulty"].get<double>(), 2 + j["bits"].get<double>() + std::log2(1.0 + 2), 0.01);
  r = Run({"rate", "--quiet", fb});
  EXPECT_EQ(r.out.rfind(fb + ": difficulty 6.0 = par 2 + ", 0), 0u) << r.out;
  // A level that cannot be won has no difficulty.
  r = Run({"rate", "--quiet", Write("stuck.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 4], [0, 0], [2, 0]]})")});
  // The status is a fault, unlike solve's for the same board: there it is an answer, here the
  // number asked for does not exist.
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  EXPECT_NE(r.err.find("no difficulty: it cannot be won"), std::string::npos) << r.err;
}

TEST_F(LevelsToolTest, GenerateWritesSolvedLevelsOnceEachAndTheSameForTheSameSeed) {
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const std::vector<std::string> args = {"generate", "--quiet", "--size", "4x3", "--pieces", "FourDir:2,StraightV,Block", "--locked", "1",
                                         "--seed", "40", "--count", "3", "--min-par", "2", "--out", out.string()};
  Ran r = Run(args);
  ASSERT_EQ(r.status, LevelsTool::kExitOk) << r.err;
  // A count of 3 from seed 40 must give the files gen-40 to gen-42, named after their seeds.
  for (int seed = 40; seed < 43; ++seed) {
    const std::string file = (out / ("gen-" + std::to_string(seed) + ".json")).string();
    SCOPED_TRACE(file);
    ASSERT_TRUE(fs::exists(file));
    // The file is read back and solved afresh, so the recorded par is compared with a search that
    // does not depend on generate's own.
    const Rules::LevelFile level = Rules::ReadLevelFile(Engine::ReadJsonFile(file, "Level file"), file);
    const Rules::SolveResult s = Rules::Solve(level.board, GameConfiguration{});
    ASSERT_EQ(s.status, Rules::SolveStatus::Solved);
    EXPECT_GE(s.par, 2);
    EXPECT_EQ(level.par, s.par) << "the par it records is the solver's";
    int fourDirs = 0, locked = 0;
    for (std::size_t c = 0; c < level.board.CellCount(); ++c) {
      // A comparison adds 1 when it is true, so the loop counts the cells that match.
      fourDirs += level.board.PieceAt(c) == GearType::FourDir;
      locked += level.board.TileAt(c) == TileType::Locked;
    }
    EXPECT_EQ(fourDirs, 2);
    EXPECT_EQ(locked, 1);
  }
  const std::string first = (out / "gen-40.json").string();
  // The text is kept before any second run, as the forced run below writes the file anew.
  const std::string before = Engine::ReadDataFile(first, "x");
  r = Run(args);
  // All three files exist now, and without --force the tool stops rather than write over them.
  EXPECT_EQ(r.status, LevelsTool::kExitFault);
  EXPECT_NE(r.err.find(first + ": exists already; nothing written (--force writes over it)"), std::string::npos) << r.err;
  // Just the first file is removed. The forced run has to create this one and write over the other
  // two.
  fs::remove(first);
  std::vector<std::string> again = args;
  again.push_back("--force");
  ASSERT_EQ(Run(again).status, LevelsTool::kExitOk);
  EXPECT_EQ(Engine::ReadDataFile(first, "x"), before) << "the same seed makes the same level";
}

TEST_F(LevelsToolTest, WrongCommandLinesAreOneLineAndStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The first two cases check only the program's name at the start, the others the whole message.
  // In the case of too many pieces, a 2 x 2 board has four cells, Start and End take two, and
  // three FourDirs do not fit in the rest.
  const std::vector<Case> cases = {
      {{"solv", "a.json"}, "cogsong-levels: "},
      {{"solve"}, "cogsong-levels: "},
      {{"generate", "--size", "4by3", "--pieces", "FourDir"}, "cogsong-levels generate: --size: \"4by3\": expected WIDTHxHEIGHT, such as 5x7\n"},
      {{"generate", "--size", "4x3", "--pieces", "FourDir,Gear"},
       "cogsong-levels generate: --pieces: unknown piece \"Gear\" (the movable pieces: FourDir, StraightV, StartghtH, Cross_U_R, Cross_R_D, Cross_D_L, Cross_L_U, Block)\n"},
      {{"generate", "--size", "4x3", "--pieces", "FourDir:0"}, "cogsong-levels generate: --pieces: \"FourDir:0\": expected NAME or NAME:COUNT with a count from 1 to 4096\n"},
      {{"generate", "--size", "2x2", "--pieces", "FourDir:3"}, "cogsong-levels generate: more pieces than cells\n"},
      {{"generate", "--size", "4x3", "--pieces", "FourDir", "--min-par", "3", "--max-par", "2"}, "cogsong-levels generate: --max-par 2 is below --min-par 3\n"},
  };
  for (const Case& c : cases) {
    const Ran r = Run(c.args);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(r.status, LevelsTool::kExitUsage);
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    // A single line break means that no usage text follows the message, also where only its start
    // was compared.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(Run({"--help"}).status, LevelsTool::kExitOk);
}

TEST_F(LevelsToolTest, ProgressIsALinePerThousandStatesOrABarAndCtrlCStopsWithWhatWasFound) {
  // Thousands of boards and no win.
  const std::string roomy = Write("roomy.json", R"({"size": {"x": 6, "y": 3}, "Tiles": [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]],
      "Gears": [[1, 0, 6], [0, 0, 6], [0, 0, 6], [0, 0, 6], [0, 0, 0], [2, 0, 0]]})");
  Ran r = Run({"solve", roomy});
  ASSERT_EQ(r.status, LevelsTool::kExitOk);
  std::istringstream lines(r.err);
  std::size_t count = 0, states = 0;
  for (std::string l; std::getline(lines, l); ++count) {
    // Each line on the error stream has to be the next multiple of 1000, so a skipped, repeated or
    // foreign line fails here.
    ASSERT_EQ(l.rfind(roomy + ": " + std::to_string((count + 1) * 1000) + " states, depth ", 0), 0u) << l;
    states = (count + 1) * 1000;
  }
  // The same level solved directly gives the true number of states. The integer division counts
  // whole thousands: 1820 states would give one line, the one at 1000.
  const auto full = Rules::Solve(Rules::ReadLevel(Engine::ReadJsonFile(roomy, "x"), roomy), GameConfiguration{});
  EXPECT_EQ(count, full.states / 1000);
  EXPECT_LE(states, full.states);
  EXPECT_EQ(Run({"solve", "--quiet", roomy}).err, "");

  // On a terminal the progress is one bar drawn over itself, each time from the carriage return.
  // The 2000000 is the bound used when --max-states is not given.
  r = Run({"solve", roomy}, /*terminal=*/true);
  EXPECT_EQ(r.err.rfind("\r[", 0), 0u);
  EXPECT_NE(r.err.find(" of at most 2000000 states"), std::string::npos);
  // These are the last four characters: carriage return, escape, bracket and K, which clear the
  // line so that no rest of the bar stays on the screen.
  EXPECT_EQ(r.err.substr(r.err.size() - 4), "\r\033[K") << "the bar is erased when the search ends";

  // Ctrl-C: the files before it are answered, the one under way says where it stopped.
  const std::string h = Write("h.json", kCovering[4].second);
  // The flag is up before the run begins, so the result does not depend on timing: the first file
  // stops after one state, and the exact comparison below shows that the second gets no line at
  // all.
  std::atomic<bool> cancel{true};
  r = Run({"solve", "--quiet", h, roomy}, false, &cancel);
  EXPECT_EQ(r.status, LevelsTool::kExitInterrupted);
  EXPECT_EQ(r.out, h + ": interrupted after 1 states\n");
  r = Run({"check", "--quiet", WriteCovering()}, false, &cancel);
  EXPECT_EQ(r.status, LevelsTool::kExitInterrupted);
  // An interrupted check still prints its summary line, which says where it stopped.
  EXPECT_NE(r.out.find("check: interrupted at "), std::string::npos) << r.out;
}

TEST(LevelText, WritesTheLayoutOfTheShippedFilesAndReadsBack) {
  Rules::Board b(3, 2);
  b.SetPiece({0, 0}, GearType::Start);
  b.SetPiece({1, 1}, GearType::Cross_L_U);
  b.SetTile({1, 1}, TileType::Locked);
  b.SetPiece({2, 0}, GearType::End);
  const std::string text = LevelsTool::LevelFileText(b, 3);
  // The outer lists are columns and the inner ones go down the rows, so the piece at x 1, y 1 is
  // the second entry of the second list. The 9 is Cross_L_U and the 1 in Tiles is Locked.
  EXPECT_EQ(text,
            "{ \"size\": {\"x\": 3, \"y\": 2},\n"
            "  \"Tiles\": [[0, 0], [0, 1], [0, 0]],\n"
            "  \"Gears\": [[1, 0], [0, 9], [2, 0]],\n"
            "  \"par\": 3 }\n");
  const Rules::LevelFile back = Rules::ReadLevelFile(nlohmann::json::parse(text), "x");
  EXPECT_EQ(back.board, b);
  EXPECT_EQ(back.par, 3);
  // The picture goes row by row, unlike the file, with three characters to a cell. Brackets mark
  // the Locked tile, and the corner drawn in it opens to the left and up, as Cross_L_U does.
  EXPECT_EQ(LevelsTool::BoardPicture(b), " S  .  E \n . [\u2518] . \n");
}

}  // namespace
