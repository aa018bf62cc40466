// SPDX-License-Identifier: MIT
// The rows of the settings panel, top to bottom. A new switch is a new row here (see
// settings_panel.h); its value lives wherever the game reads it, and the row only reads and
// writes it.
#include <algorithm>

#include "platform/words.h"
#include "puzzle/game_settings.h"
#include "shell/input_controller.h"
#include "shell/settings_panel.h"
#include "shell/sound_controller.h"
#include "shell/ui_widgets.h"

namespace {
// The language row's values: the environment's (0), English, then each catalogue there is.
std::vector<std::string> LanguageChoices() {
  std::vector<std::string> out = {"", "en"};
  for (const std::string& code : Engine::Words::Available()) out.push_back(code);
  return out;
}
// Read by the row every frame: nothing is made.
int LanguageIndex() {
  const std::string code = GameSettings::Language();
  if (code.empty()) return 0;
  if (code == "en") return 1;
  const std::vector<std::string>& available = Engine::Words::Available();
  const auto at = std::find(available.begin(), available.end(), code);
  return at == available.end() ? 0 : 2 + static_cast<int>(at - available.begin());
}
// The sound controller may be missing (a board without sound in tests): its switches then read
// off and ignore presses.
SoundController* Sound() { return SoundController::Instance(); }
}  // namespace

std::vector<SettingsPanel::Row> SettingsPanel::Rows() {
  return {
      {"soundSwitch", TrNoop("Sound"),
       [] { return Sound() && Sound()->IsSoundOn(); },
       [](bool on) {
         if (SoundController* s = Sound()) s->SetSoundOn(on);
       }},
      {"musicSwitch", TrNoop("Music"),
       [] { return Sound() && Sound()->IsMusicOn(); },
       [](bool on) {
         if (SoundController* s = Sound()) {
           s->SetMusicOn(on);
           // Switching the music back on brings the melody back, fading in.
           if (on) s->ResumeBackgroundMusic();
         }
       }},
      {"vibrationSwitch", TrNoop("Vibration"),
       [] { return Sound() && Sound()->IsVibrationOn(); },
       [](bool on) {
         if (SoundController* s = Sound()) s->SetVibrationOn(on);
       }},
      {"reducedMotionSwitch", TrNoop("Reduced motion"), [] { return GameSettings::ReducedMotion(); },
       [](bool on) { GameSettings::ReducedMotion(on); }},
      // Shows whether the preview is on for the level being played; a press sets it for all.
      {"dropPreviewSwitch", TrNoop("Drop preview"), [] { return InputController::DropPreviewOn(); },
       [](bool on) { GameSettings::DropPreview(on); }},
      // The environment's language ("Automatic"), or one chosen; the words change at once.
      {"languageChoice", TrNoop("Language"), {}, {}, [] { return LanguageIndex(); },
       [](int i) {
         const std::vector<std::string> choices = LanguageChoices();
         if (i <= 0 || static_cast<std::size_t>(i) >= choices.size()) return Tr("Automatic");
         return Engine::Words::NativeName(choices[static_cast<std::size_t>(i)]);
       },
       [] {
         const std::vector<std::string> choices = LanguageChoices();
         const std::string next = choices[static_cast<std::size_t>(LanguageIndex() + 1) % choices.size()];
         GameSettings::Language(next);
         Engine::Words::Use(next);
         // The labels built with the screens; the ones a panel sets follow Words::Version().
         Widgets::SayAgain();
       }},
  };
}
