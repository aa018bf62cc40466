/*
 * Decides whether the drop preview is shown: a stored choice wins, and without one the level's
 * place in the database decides.
 */
#include "shell/drop_preview_setting.h"

#include "platform/prefs.h"
#include "shell/game_manager.h"
#include "shell/player_pref_parameter.h"

namespace DropPreviewSetting {

namespace {
// Read with this default, a missing key is told apart from both choices.
constexpr int kUnset = -1;
}  // namespace

bool ShownFor(int levelIndex) {
  const int stored = Engine::PlayerPrefs::GetInt(PlayerPrefParameter::DROP_PREVIEW, kUnset);
  // Any stored value other than 0 or 1 counts as no choice and falls through to the level rule.
  if (stored == 0 || stored == 1) return stored == 1;
  // A negative index fails here, so such a level gets no preview by default.
  return levelIndex >= 0 && levelIndex < kFirstChapterLevels;
}

bool ShownNow(const GameManager* gm) {
  if (!gm || !gm->levelDatabase || !gm->CurrentLevel) return false;
  return ShownFor(gm->levelDatabase->IndexOf(gm->CurrentLevel.get()));
}

void Set(bool on) { Engine::PlayerPrefs::SetInt(PlayerPrefParameter::DROP_PREVIEW, on ? 1 : 0); }

bool Chosen() {
  const int stored = Engine::PlayerPrefs::GetInt(PlayerPrefParameter::DROP_PREVIEW, kUnset);
  return stored == 0 || stored == 1;
}

}  // namespace DropPreviewSetting
