// SPDX-License-Identifier: MIT
// The rows of the settings panel, top to bottom. A new switch is a new row here (see
// settings_panel.h); its value lives wherever the game reads it, and the row only reads and
// writes it.
#include "puzzle/game_settings.h"
#include "shell/input_controller.h"
#include "shell/settings_panel.h"
#include "shell/sound_controller.h"

namespace {
// The sound controller may be missing (a board without sound in tests): its switches then read
// off and ignore presses.
SoundController* Sound() { return SoundController::Instance(); }
}  // namespace

std::vector<SettingsPanel::Row> SettingsPanel::Rows() {
  return {
      {"soundSwitch", "Sound",
       [] { return Sound() && Sound()->IsSoundOn(); },
       [](bool on) {
         if (SoundController* s = Sound()) s->SetSoundOn(on);
       }},
      {"musicSwitch", "Music",
       [] { return Sound() && Sound()->IsMusicOn(); },
       [](bool on) {
         if (SoundController* s = Sound()) {
           s->SetMusicOn(on);
           // Switching the music back on brings the melody back, fading in.
           if (on) s->ResumeBackgroundMusic();
         }
       }},
      {"vibrationSwitch", "Vibration",
       [] { return Sound() && Sound()->IsVibrationOn(); },
       [](bool on) {
         if (SoundController* s = Sound()) s->SetVibrationOn(on);
       }},
      {"reducedMotionSwitch", "Reduced motion", [] { return GameSettings::ReducedMotion(); },
       [](bool on) { GameSettings::ReducedMotion(on); }},
      // Shows whether the preview is on for the level being played; a press sets it for all.
      {"dropPreviewSwitch", "Drop preview", [] { return InputController::DropPreviewOn(); },
       [](bool on) { GameSettings::DropPreview(on); }},
  };
}
