// SPDX-License-Identifier: MIT
// The drop preview and the jam explained through the real game: a script holds a gear and lets
// it go home, the dump shows the preview meanwhile and the last jam's chains.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

// Columns left to right: a Start; the movable FourDir at (1, 1); a FourDir; a Start above the
// End at (3, 2).
//   S . F S
//   . F . .
//   . . . E
// The FourDir dropped at (1, 0) is driven clockwise by the first Start and counter-clockwise by
// the FourDir the second Start turns: a jam. At (3, 1) it joins the second Start to the End: won.
// Anywhere else it turns (beside a Start or the other FourDir) or stands, and the End stands.
const char* const kPreviewLevel = R"({"size": {"x": 4, "y": 3},
  "Tiles": [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]],
  "Gears": [[1, 0, 0], [0, 3, 0], [3, 0, 0], [1, 0, 2]]})";

const char* const kPreview = R"([
  {"x": 0, "y": 1, "result": "none"}, {"x": 0, "y": 2, "result": "none"}, {"x": 1, "y": 0, "result": "jam"},
  {"x": 1, "y": 2, "result": "none"}, {"x": 2, "y": 1, "result": "none"}, {"x": 2, "y": 2, "result": "none"},
  {"x": 3, "y": 1, "result": "win"}])";

struct PreviewCase {
  const char* name;
  const char* prefs;  // prefs.json before the run
  bool shown;
};

class PreviewScenario : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewScenario, AHeldGearShowsItsPreviewInTheDumpUntilItIsReleased) {
  const PreviewCase& c = GetParam();
  TempDir d("preview");
  // The same board as the first level of a chapter and as the first of the next.
  WriteFile(d.path() / "first.json", kPreviewLevel);
  WriteFile(d.path() / "second.json", kPreviewLevel);
  WriteFile(d.path() / "db.json", R"({"levels": ["first.json", "second.json"],
    "chapters": [{"name": "One", "first": "first.json"}, {"name": "Two", "first": "second.json"}]})");
  WriteFile(d.path() / "data/prefs.json", c.prefs);
  // Held, carried about, dumped, released; dumped again.
  WriteFile(d.path() / "s.txt", "wait 2\nhold 1 1\nwait 2\ndump " + (d / "held.json") + "\nmove 30 40\nwait 5\ndump " +
                                    (d / "moved.json") + "\nrelease\nwait 3\ndump " + (d / "after.json") + "\n");
  auto r = RunGame({"--headless", "--data-dir", d / "data", "--levels", d / "db.json", "--script", d / "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
  for (const char* held : {"held.json", "moved.json"}) {
    SCOPED_TRACE(held);
    const json s = json::parse(ReadFile(d / held));
    if (c.shown)
      EXPECT_EQ(s["preview"], json::parse(kPreview));
    else
      EXPECT_FALSE(s.contains("preview"));
    EXPECT_EQ(s["gears"][1]["gearState"], "Idle") << "lifted, it stopped";
  }
  // Released, it went home: nothing moved, nothing is held, the level still waits.
  const json after = json::parse(ReadFile(d / "after.json"));
  EXPECT_FALSE(after.contains("preview"));
  EXPECT_EQ(after["battleState"], "WaitForInput");
  EXPECT_EQ(after["gears"][1]["gearType"], "FourDir");
  EXPECT_EQ(after["gears"][1]["x"], 1);
  EXPECT_EQ(after["gears"][1]["y"], 1);
  EXPECT_FALSE(after.contains("jam"));
}

INSTANTIATE_TEST_SUITE_P(Switch, PreviewScenario,
                         ::testing::Values(PreviewCase{"NewPlayerInTheFirstChapter", R"({"game_lvl": 1})", true},
                                           PreviewCase{"NewPlayerInTheSecondChapter", R"({"game_lvl": 2})", false},
                                           PreviewCase{"SwitchedOffInTheFirstChapter", R"({"drop_preview": 0, "game_lvl": 1})", false},
                                           PreviewCase{"SwitchedOnInTheSecondChapter", R"({"drop_preview": 1, "game_lvl": 2})", true}),
                         [](const ::testing::TestParamInfo<PreviewCase>& i) { return std::string(i.param.name); });

// Two Starts and a loop of gears between them, through a StraightV:
//   S F F
//   . . V
//   S F F
// Hand trace. The walk from (0,0) goes round the loop clockwise: (1,0) turns counter-clockwise,
// (2,0) clockwise; the StraightV is driven at its Up wheel clockwise (Up wheel counter-clockwise,
// Down wheel clockwise); (2,2) counter-clockwise; (1,2) clockwise. The walk from (0,2) goes the
// other way round: (1,2) counter-clockwise, (2,2) clockwise; the StraightV driven at Down
// clockwise (Down wheel counter-clockwise, Up clockwise); (2,0) counter-clockwise; (1,0) is
// driven at its Right socket counter-clockwise. In board order the first gear driven two ways is
// (1,0): its first driven socket (Up, Right, Down, Left) is Right, from the second walk, and its
// Left socket, from the first Start directly, disagrees. So the jam is at (1,0), its socket
// Left; the chain through Right is the second walk's way to (2,0) and on: (0,2) (1,2) (2,2)
// (2,1) (2,0) (1,0); the chain through Left is (0,0) (1,0). (2,0), turning counter-clockwise,
// would turn (1,0) clockwise; the Start, clockwise, would turn it counter-clockwise.
const char* const kLoopLevel = R"({"size": {"x": 3, "y": 3},
  "Tiles": [[0, 0, 0], [0, 0, 0], [0, 0, 0]],
  "Gears": [[1, 0, 1], [3, 0, 3], [3, 4, 3]]})";

TEST(JamScenario, TheDumpNamesTheJamAndBothChainsAsTheHandTraceGives) {
  TempDir d("jam");
  WriteFile(d.path() / "level.json", kLoopLevel);
  // Two reduced-motion runs apart: the highlight is the same with and without the shake.
  for (const char* prefs : {"{}", R"({"reduced_motion": 1})"}) {
    SCOPED_TRACE(prefs);
    WriteFile(d.path() / "data/prefs.json", prefs);
    WriteFile(d.path() / "s.txt", "wait 2\ndump " + (d / "lit.json") + "\nwait 100\ndump " + (d / "later.json") + "\nhold 2 2\nwait 2\ndump " +
                                      (d / "held.json") + "\nrelease\nwait 2\ndump " + (d / "back.json") + "\n");
    auto r = RunGame({"--headless", "--data-dir", d / "data", "--level-file", d / "level.json", "--script", d / "s.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.CountErr("[warning] Stuck"), 0) << "a jam is the game's, not a fault for the console: " << r.err;
    const json lit = json::parse(ReadFile(d / "lit.json"));
    EXPECT_EQ(lit["jam"], json::parse(R"({
      "gear": [1, 0], "socket": "Left", "firstSocket": "Right",
      "chains": [[[0, 2], [1, 2], [2, 2], [2, 1], [2, 0], [1, 0]], [[0, 0], [1, 0]]],
      "senses": ["Clockwise", "CounterClockwise"], "highlightShown": true, "stuckRinged": true})"));
    // Still lit while the player looks; a lift gives the chains' place to the preview and keeps
    // the stuck gear ringed; put back, the same jam is lit again.
    const json later = json::parse(ReadFile(d / "later.json"));
    EXPECT_EQ(later["jam"]["highlightShown"], true);
    EXPECT_EQ(later["jam"]["chains"], lit["jam"]["chains"]);
    EXPECT_EQ(later["battleState"], "WaitForInput");
    const json held = json::parse(ReadFile(d / "held.json"));
    EXPECT_EQ(held["jam"]["highlightShown"], false);
    EXPECT_EQ(held["jam"]["stuckRinged"], true);
    EXPECT_EQ(json::parse(ReadFile(d / "back.json"))["jam"], lit["jam"]);
  }
}

}  // namespace
