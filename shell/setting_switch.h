// SPDX-License-Identifier: MIT
// One on/off switch of the settings panel: a brass track with a cream knob on the right and
// "On" when on, a grey track with the knob on the left and "Off" when off (so it reads without
// colour too). It shows the value its getter reads every frame, so a change made elsewhere (a
// key, the script, another panel) shows at once; a press sets the opposite value.
#pragma once
#include <functional>
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

class SettingSwitch : public Engine::Component {
  ENGINE_COMPONENT(SettingSwitch)
 public:
  SettingSwitch() = default;
  SettingSwitch(const SettingSwitch&) = default;

  // What the switch shows and what a press changes.
  std::function<bool()> isOn;
  std::function<void(bool)> set;

  Engine::Ref<Engine::UIImage> track;
  Engine::Ref<Engine::Transform> knob;
  Engine::Ref<Engine::UIText> stateTxt;

  // The knob's distance from the track's centre.
  static constexpr float kKnobTravel = 0.27f;

  bool IsOn() const { return isOn && isOn(); }
  // Sets the opposite of the value shown, then shows it.
  void Toggle();
  // Shows the value the getter reads.
  void Sync();

  void Start() override { Sync(); }
  void Update() override { Sync(); }

  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(track);
    ctx.Remap(knob);
    ctx.Remap(stateTxt);
  }
};

// A row of the settings panel that chooses one of several values: a brass pill showing the value
// in words; a press moves to the next value (after the last, the first again). It shows what its
// getter reads, worded again when the value or the language changes.
class SettingChoice : public Engine::Component {
  ENGINE_COMPONENT(SettingChoice)
 public:
  SettingChoice() = default;
  SettingChoice(const SettingChoice&) = default;

  std::function<int()> value;                // the value shown
  std::function<std::string(int)> words;     // its words
  std::function<void()> next;                // moves to the next value

  Engine::Ref<Engine::UIText> valueTxt;

  int Value() const { return value ? value() : 0; }
  void Next();
  void Sync();

  void Start() override { Sync(); }
  void Update() override { Sync(); }

  void RemapRefs(const Engine::CloneContext& ctx) override { ctx.Remap(valueTxt); }

 private:
  int shown_ = -1;
  unsigned shownWords_ = 0;
};
