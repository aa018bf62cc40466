// SPDX-License-Identifier: MIT
// The settings panel behind the settings button: one on/off switch (or a choice among values:
// the language) per row of a table (SettingsPanel::Rows(), shell/settings_rows.cpp), then "How
// to play" and a close button.
// Switches take effect at once and are saved in the preference store.
//
// Adding a switch is adding a row to the table: the button's object is named after `field` (the
// script's `tap` finds it by that name, the state dump lists its value under that name), the
// panel grows to fit.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "shell/base_ui.h"
#include "shell/setting_switch.h"

struct ScreensAccess;

class SettingsPanel : public BaseUI {
  ENGINE_COMPONENT(SettingsPanel)
 public:
  struct Row {
    std::string field;  // the switch's field name: "soundSwitch"
    std::string label;  // what the row says: "Sound"
    std::function<bool()> isOn;
    std::function<void(bool)> set;
    // A choice among values instead of a switch (isOn and set are then empty): the value shown,
    // its words, and a press's move to the next value.
    std::function<int()> value = {};
    std::function<std::string(int)> words = {};
    std::function<void()> next = {};
  };
  // The panel's switches, top to bottom.
  static std::vector<Row> Rows();

  // Shows the panel (with its animation); Close hides it, and the how-to-play panel with it.
  void Open();
  void Close();
  // Opens the how-to-play panel over this one.
  void OpenHowToPlay();

  // The switches, in row order, and the one of a field (nullptr when none).
  const std::vector<Engine::Ref<SettingSwitch>>& Switches() const { return switches; }
  SettingSwitch* Switch(const std::string& field) const;
  // The rows that choose among values, in row order.
  const std::vector<Engine::Ref<SettingChoice>>& Choices() const { return choices; }

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(switches);
    ctx.Remap(choices);
    ctx.Remap(closeSettingsButton);
    ctx.Remap(howToPlayButton);
  }

 private:
  friend struct ScreensAccess;
  std::vector<Engine::Ref<SettingSwitch>> switches;
  std::vector<Engine::Ref<SettingChoice>> choices;
  Engine::Ref<Engine::GameObject> closeSettingsButton;
  Engine::Ref<Engine::GameObject> howToPlayButton;
};
