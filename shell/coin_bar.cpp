// SPDX-License-Identifier: MIT
#include "shell/coin_bar.h"

#include <cmath>
#include <string>

#include "core/events/event_manager.h"
#include "core/utils/number_converter.h"
#include "platform/tween.h"
#include "puzzle/game_settings.h"
#include "shell/game_manager.h"

using Korvane::Core::Runtime::EventManager::EventDelegate;
using Korvane::Core::Runtime::EventManager::EventManager;

// Listening lasts only while the bar is enabled. OnDisable builds its delegate anew from the same
// object and method, so the two calls must keep naming the same pair.
void CoinBar::OnEnable() { EventManager::Instance().AddListener(EventDelegate<ChangeGoldEvent>(this, &CoinBar::OnGold)); }

void CoinBar::OnDisable() { EventManager::Instance().RemoveListener(EventDelegate<ChangeGoldEvent>(this, &CoinBar::OnGold)); }

void CoinBar::Start() {
  // The profile announced its loaded gold before this bar listened.
  if (GameManager* gm = GameManager::Instance())
    if (PlayerProfile* p = gm->PlayerProfile()) Show(p->Gold(), false);
}

// The comparison runs before Show overwrites shown_. From 100, news of 150 bounces the coin, while
// 150 again or 90 only sets the text.
void CoinBar::OnGold(const ChangeGoldEvent& e) { Show(e.Gold(), e.Gold() > shown_); }

void CoinBar::Show(int gold, bool bounce) {
  shown_ = gold;
  // Up to 999,999 in full, with its thousands marked; more as "1.23 M" (the bar stays short).
  if (Engine::UIText* t = goldTxt.get())
    t->text(Korvane::Core::Runtime::Utils::NumberConverter::ToStringN0(gold, Korvane::Core::Runtime::Utils::NumberLengthType::Medium));
  Engine::Transform* c = coin.get();
  if (!c || !bounce || GameSettings::ReducedMotion()) return;
  // A second rise during a bounce ends the first, so two tweens never write the coin's scale
  // together.
  Engine::Tweens::Kill(c);
  const Engine::Ref<Engine::Transform> ref(c);
  // p runs evenly from 0 to 1 in 0.35 seconds and the sine shapes the bounce: scale 1 at p = 0,
  // 1.35 at 0.5, and 1 again at the end.
  Engine::Tweens::To([] { return 0.0f; },
                     [ref](float p) {
                       if (Engine::Transform* tr = ref.get()) {
                         const float s = 1.0f + 0.35f * std::sin(p * 3.14159265f);
                         tr->localScale({s, s, 1});
                       }
                     },
                     1.0f, 0.35f, c)
      .SetEase(Engine::Ease::Linear)
      .SetLink(c);
}
