// SPDX-License-Identifier: MIT
// The common base of the screens' panels: a thin wrapper over the UI panel element on the same
// object, which does the showing and hiding with animation.
#pragma once
#include <string_view>

#include "platform/scene.h"
#include "platform/ui.h"

class BaseUI : public Engine::Component {
  ENGINE_COMPONENT(BaseUI)
 public:
  BaseUI() = default;
  BaseUI(const BaseUI& o) = default;

  Engine::UIPanel* UiElement() const { return uiElement.get(); }

  void Show();
  void Hide();
  void CloseUIElement();
  bool IsVisible() const;

  virtual void OnInAnimationStart() {}
  virtual void OnInAnimationFinish() {}
  virtual void OnOutAnimationStart() {}
  virtual void OnOutAnimationFinish() {}

  // The element is looked up on the same object when none was set (as the editor's validation
  // fills it in).
  void Awake() override;
  // The panel element's animation messages reach the four hooks.
  bool OnMessage(std::string_view name) override;
  void RemapRefs(const Engine::CloneContext& ctx) override { ctx.Remap(uiElement); }

 protected:
  Engine::Ref<Engine::UIPanel> uiElement;
};
