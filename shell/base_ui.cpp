#include "shell/base_ui.h"

void BaseUI::Awake() {
  if (!uiElement) uiElement = Engine::Ref<Engine::UIPanel>(GetComponent<Engine::UIPanel>());
}

void BaseUI::Show() { uiElement->Show(); }

void BaseUI::Hide() { uiElement->Hide(); }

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
