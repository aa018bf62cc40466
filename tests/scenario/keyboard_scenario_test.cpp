// SPDX-License-Identifier: MIT
// The real game played with the keyboard alone (the script's `key`, queued as the window queues
// presses): level 1 solved and left, the settings opened and closed, the game quit with Ctrl+Q.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

TEST(KeyboardScenario, LevelOneIsSolvedAndLeftWithoutAMouse) {
  TempDir d("keys");
  // The first of the six first levels: S . E over . F . ; the cursor starts on the FourDir.
  WriteFile(d.path() / "s.txt", "wait 2\nkey Right\nkey space\nkey Up\nkey Return\nwait 3\ndump " + (d / "won.json") +
                                    "\nwait 300\nkey Return\nwait 3\ndump " + (d / "next.json") + "\nkey Escape\nwait 20\ndump " +
                                    (d / "settings.json") + "\nkey Escape\nwait 20\nkey ctrl+q\nwait 100\ndump " + (d / "late.json") + "\n");
  auto r = RunGame({"--headless", "--script", d / "s.txt", "--data-dir", d / "data", "--levels",
                    std::string(COGSONG_SOURCE_DIR) + "/tests/golden/levels/first_levels.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
  json won = json::parse(ReadFile(d / "won.json"));
  EXPECT_EQ(won["battleState"], "GameOver");
  EXPECT_EQ(won["moves"], 1);
  EXPECT_EQ(won["keyboard"]["cursorShown"], true);
  EXPECT_EQ(won["keyboard"]["cursor"], json::parse("[1, 0]"));
  json next = json::parse(ReadFile(d / "next.json"));
  EXPECT_EQ(next["GameLevel"], 2);
  EXPECT_EQ(next["battleState"], "WaitForInput");
  EXPECT_EQ(json::parse(ReadFile(d / "settings.json"))["screens"]["settingsPanel"]["visible"], true);
  // Ctrl+Q quit the way a quit does: nothing ran after it, and the progress is saved.
  EXPECT_TRUE(ReadFile(d / "late.json").empty());
  json prefs = json::parse(ReadFile(d / "data/prefs.json"));
  EXPECT_EQ(prefs["game_lvl"], 2);
  EXPECT_EQ(prefs["Gold"], 10);
}

// The cursor's ring gives way to the pointer: a key shows it, the mouse moving (no button down)
// hides it, and the next key shows it again where it was.
TEST(KeyboardScenario, TheMouseMovingHidesTheCursorAndAKeyBringsItBack) {
  TempDir d("keys_pointer");
  WriteFile(d.path() / "s.txt", "wait 2\nkey Right\nwait 2\ndump " + (d / "shown.json") + "\nmove 20 20\nwait 2\nmove 40 30\nwait 2\ndump " +
                                    (d / "hidden.json") + "\nkey Down\nwait 2\ndump " + (d / "back.json") + "\n");
  auto r = RunGame({"--headless", "--script", d / "s.txt", "--data-dir", d / "data", "--levels",
                    std::string(COGSONG_SOURCE_DIR) + "/tests/golden/levels/first_levels.json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const json shown = json::parse(ReadFile(d / "shown.json"));
  EXPECT_EQ(shown["keyboard"]["cursorShown"], true);
  const json hidden = json::parse(ReadFile(d / "hidden.json"));
  EXPECT_EQ(hidden["keyboard"]["cursorShown"], false) << "the pointer took over";
  EXPECT_EQ(hidden["keyboard"]["cursor"], shown["keyboard"]["cursor"]);
  const json back = json::parse(ReadFile(d / "back.json"));
  EXPECT_EQ(back["keyboard"]["cursorShown"], true);
  EXPECT_EQ(back["keyboard"]["cursor"], shown["keyboard"]["cursor"]) << "the first key shows it again where it was, not moved";
}

}  // namespace
