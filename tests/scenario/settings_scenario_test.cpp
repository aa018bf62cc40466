// SPDX-License-Identifier: MIT
// The settings panel of the real game, driven by the script's taps: switches saved with the
// progress, read back at the next start, and the dump's view of the panels; the language from
// the environment, also where no locale is generated.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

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
                                "tap reducedMotionSwitch\ntap dropPreviewSwitch\ntap languageChoice\ntap languageChoice\ntap howToPlayButton\nwait 20\ndump " +
                                (d / "open.json") + "\nquit\n");
  auto r = RunGame({"--headless", "--script", d / "s.txt", "--data-dir", d / "data"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.CountPrefix("[error]"), 0) << r.err;
  json open = json::parse(ReadFile(d / "open.json"));
  EXPECT_EQ(open["screens"]["settingsPanel"],
            json::parse(R"({"visible": true, "soundSwitch": false, "musicSwitch": false, "vibrationSwitch": false,
                            "reducedMotionSwitch": true, "dropPreviewSwitch": false, "languageChoice": "de"})"));
  EXPECT_EQ(open["screens"]["howToPlayPanel"]["visible"], true);
  EXPECT_EQ(open["screens"]["mainUIPanel"]["movesTxt"], "Züge 0 \u00b7 Par 1") << "the words change at once";
  json prefs = json::parse(ReadFile(d / "data/prefs.json"));
  EXPECT_EQ(prefs["sound"], 0);
  EXPECT_EQ(prefs["music"], 0);
  EXPECT_EQ(prefs["vibration"], 0);
  EXPECT_EQ(prefs["reduced_motion"], 1);
  EXPECT_EQ(prefs["drop_preview"], 0);
  EXPECT_EQ(prefs["language"], 2) << "Automatic, English, then Deutsch";

  // The next start shows them as saved; the panels start closed.
  auto again = RunGame({"--headless", "--frames", "3", "--data-dir", d / "data", "--dump-state", d / "again.json"});
  ASSERT_EQ(again.status, 0) << again.err;
  json s = json::parse(ReadFile(d / "again.json"));
  EXPECT_EQ(s["screens"]["settingsPanel"],
            json::parse(R"({"visible": false, "soundSwitch": false, "musicSwitch": false, "vibrationSwitch": false,
                            "reducedMotionSwitch": true, "dropPreviewSwitch": false, "languageChoice": "de"})"));
  EXPECT_EQ(s["screens"]["howToPlayPanel"]["visible"], false);
  EXPECT_EQ(s["screens"]["mainUIPanel"]["movesTxt"], "Züge 0 \u00b7 Par 1") << "the chosen language over the environment's";
}

// The environment's language as gettext reads it, whether or not the machine has that locale
// (this one has none but C.UTF-8): LANGUAGE's list first, else LC_ALL, LC_MESSAGES, LANG.
TEST(SettingsScenario, TheGameSpeaksTheEnvironmentsLanguageWithoutItsLocaleGenerated) {
  TempDir d("language");
  const struct {
    std::vector<std::pair<std::string, std::string>> env;
    const char* moves;
  } cases[] = {
      {{{"LANG", "ja_JP.UTF-8"}}, "\u624b\u6570 0 \u00b7 \u30d1\u30fc 1"},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "pt_BR.UTF-8"}}, "Jogadas 0 \u00b7 par 1"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "es_ES.UTF-8"}}, "Jugadas 0 \u00b7 par 1"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ru:fr:de"}}, "Coups 0 \u00b7 par 1"},
      {{{"LANG", "ru_RU.UTF-8"}}, "Moves 0 \u00b7 par 1"},
  };
  for (const auto& c : cases) {
    Scenario::RunOptions opt;
    opt.unsetEnv = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const auto& [k, v] : c.env) opt.env.emplace_back(k, v);
    // The variables named are set after the others are cleared.
    std::erase_if(opt.unsetEnv, [&](const std::string& k) {
      return std::any_of(c.env.begin(), c.env.end(), [&](const auto& kv) { return kv.first == k; });
    });
    auto r = RunGame({"--headless", "--frames", "3", "--data-dir", d / "data", "--dump-state", d / "s.json"}, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(ReadFile(d / "s.json"))["screens"]["mainUIPanel"]["movesTxt"], c.moves) << c.moves;
  }
}

}  // namespace
