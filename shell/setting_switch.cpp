// SPDX-License-Identifier: MIT
#include "shell/setting_switch.h"

#include "platform/words.h"
#include "shell/ui_widgets.h"

// Both components show a setting they do not store: a press calls the owner's callback, then Sync
// reads the value back and draws that. SettingSwitch redraws on every call, while SettingChoice
// remembers what it last showed.
void SettingSwitch::Toggle() {
  const bool next = !IsOn();
  if (set) set(next);
  Sync();
}

void SettingSwitch::Sync() {
  const bool on = IsOn();
  if (Engine::UIImage* t = track.get()) {
    t->color = on ? Widgets::kBrass : Widgets::kPlateOff;
    t->Changed();
  }
  if (Engine::Transform* k = knob.get()) k->localPosition({on ? kKnobTravel : -kKnobTravel, 0, 0});
  if (Engine::UIText* s = stateTxt.get()) {
    s->text(on ? Tr("On") : Tr("Off"));
    // The word sits on the side the knob left free.
    Engine::Transform* st = s->transform();
    st->localPosition({on ? -0.2f : 0.2f, 0, 0});
    s->color = on ? Widgets::kInk : Widgets::kCream;
    s->Changed();
  }
}

void SettingChoice::Next() {
  if (next) next();
  Sync();
}

void SettingChoice::Sync() {
  const int v = Value();
  // Update comes here every frame, so words are built only for a new value or a new language
  // version.
  if (v == shown_ && shownWords_ == Engine::Words::Version()) return;
  shown_ = v;
  shownWords_ = Engine::Words::Version();
  if (Engine::UIText* t = valueTxt.get()) t->text(words ? words(v) : std::string());
}
