// SPDX-License-Identifier: MIT
// A name typed in: a card with a field that shows what is typed (the system's text input, the
// script's `type`), Backspace taking the last character away, and OK (or Return) and Cancel (or
// Escape). The level editor names its level with it, the level list renames a level.
#pragma once
#include <functional>
#include <string>

#include "shell/base_ui.h"

struct ScreensAccess;

class RenamePanel : public BaseUI {
  ENGINE_COMPONENT(RenamePanel)
 public:
  RenamePanel() = default;
  RenamePanel(const RenamePanel& o) : BaseUI(o), titleTxt(o.titleTxt), fieldTxt(o.fieldTxt), faultTxt(o.faultTxt) {}

  // Opens with `title` over a field holding `text`; OK calls `done` with the field's text.
  void Ask(const std::string& title, const std::string& text, std::function<void(const std::string&)> done);
  // OK: the name when it is one (the card closes), else the card says why and stays.
  void Confirm();
  void Cancel() { Hide(); }
  const std::string& Typed() const { return typed_; }
  std::string Fault() const;

  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void OnOutAnimationStart() override;

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(titleTxt);
    ctx.Remap(fieldTxt);
    ctx.Remap(faultTxt);
  }

 private:
  friend struct ScreensAccess;
  void Type(const std::string& text);
  void Backspace();
  void ShowField();

  Engine::Ref<Engine::UIText> titleTxt;
  Engine::Ref<Engine::UIText> fieldTxt;
  Engine::Ref<Engine::UIText> faultTxt;
  std::string typed_;
  std::function<void(const std::string&)> done_;
  bool asking_ = false;
  int textSub_ = 0;
  int keySub_ = 0;
};
