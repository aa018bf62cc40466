// SPDX-License-Identifier: MIT
#include "shell/base_ui.h"

#include "puzzle/game_settings.h"

void BaseUI::Awake() {
  if (!uiElement) uiElement = Engine::Ref<Engine::UIPanel>(GetComponent<Engine::UIPanel>());
}

// Reduced motion is read at each show and hide, so a change applies to the next animation.
void BaseUI::Show() {
  uiElement->pop = !GameSettings::ReducedMotion();
  uiElement->Show();
}

void BaseUI::Hide() {
  uiElement->pop = !GameSettings::ReducedMotion();
  uiElement->Hide();
}

void BaseUI::CloseUIElement() { Hide(); }

bool BaseUI::IsVisible() const { return uiElement->IsVisible(); }

bool BaseUI::OnMessage(std::string_view name) {
  if (name == "OnInAnimationStart") OnInAnimationStart();
  else if (name == "OnInAnimationFinish") OnInAnimationFinish();
  else if (name == "OnOutAnimationStart") OnOutAnimationStart();
  else if (name == "OnOutAnimationFinish") OnOutAnimationFinish();
  else return false;
  return true;
}
