// SPDX-License-Identifier: MIT
#include "shell/how_to_play_panel.h"

#include "platform/pads.h"

// Keeps the gamepad note's visibility in step with the number of connected pads, checked afresh on
// every update.
bool HowToPlayPanel::PadButtonsShown() const { return padNote && padNote->activeSelf(); }

void HowToPlayPanel::Update() {
  const bool want = Engine::Pads::Connected() > 0;
  if (Engine::GameObject* note = padNote.get(); note && note->activeSelf() != want) note->SetActive(want);
}
