// SPDX-License-Identifier: MIT
// The coin bar: the player's gold as a number beside a coin (999,999, then 1.23 M). It shows the gold the game manager's
// profile holds before the first frame, then every announcement of the profile's gold
// (ChangeGoldEvent, through the event manager) while it is enabled; a rise gives the coin a
// short bounce (none with reduced motion).
#pragma once
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/change_gold_event.h"

class CoinBar : public Engine::Component {
  ENGINE_COMPONENT(CoinBar)
 public:
  CoinBar() = default;
  CoinBar(const CoinBar& o) : Component(o), goldTxt(o.goldTxt), coin(o.coin) {}

  Engine::Ref<Engine::UIText> goldTxt;
  Engine::Ref<Engine::Transform> coin;

  // The number shown.
  int Shown() const { return shown_; }

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(goldTxt);
    ctx.Remap(coin);
  }

 private:
  void OnGold(const ChangeGoldEvent& e);
  void Show(int gold, bool bounce);
  int shown_ = 0;
};
