// SPDX-License-Identifier: MIT
// The settings panel of the real game, driven by the script's taps: switches saved with the
// progress, read back at the next start, and the dump's view of the panels.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunGame;
using Scenario::TempDir;
using Scenario::WriteFile;

namespace {

TEST(SettingsScenario, SwitchesTappedInThePanelAreSavedAndReadBackAtTheNextStart) {
  TempDir d("settings");
  WriteFile(d.path() / "s.txt", "wait 2\ntap settingButGo\nwait 20\ntap soundSwitch\ntap musicSwitch\ntap vibrationSwitch\n"
                                "tap reducedMotionSwitch\ntap dropPreviewSwitch\ntap howToPlayButton\nwait 20\ndump " + (d / "open.json") + "\nquit\n");
  auto r = RunGame({"--headless", "--script", d / "s.txt", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
  json open = json::parse(ReadFile(d / "open.json"));
  EXPECT_EQ(open["screens"]["settingsPanel"],
            json::parse(R"({"visible": true, "soundSwitch": false, "musicSwitch": false, "vibrationSwitch": false,
                            "reducedMotionSwitch": true, "dropPreviewSwitch": false})"));
  EXPECT_EQ(open["screens"]["howToPlayPanel"]["visible"], true);
  json prefs = json::parse(ReadFile(d / "data/prefs.json"));
  EXPECT_EQ(prefs["sound"], 0);
  EXPECT_EQ(prefs["music"], 0);
  EXPECT_EQ(prefs["vibration"], 0);
  EXPECT_EQ(prefs["reduced_motion"], 1);
  EXPECT_EQ(prefs["drop_preview"], 0);

  // The next start shows them as saved; the panels start closed.
  auto again = RunGame({"--headless", "--frames", "3", "--data-dir", d / "data", "--dump-state", d / "again.json"});
  ASSERT_EQ(again.status, 0) << again.err;
  json s = json::parse(ReadFile(d / "again.json"));
  EXPECT_EQ(s["screens"]["settingsPanel"],
            json::parse(R"({"visible": false, "soundSwitch": false, "musicSwitch": false, "vibrationSwitch": false,
                            "reducedMotionSwitch": true, "dropPreviewSwitch": false})"));
  EXPECT_EQ(s["screens"]["howToPlayPanel"]["visible"], false);
}

}  // namespace
