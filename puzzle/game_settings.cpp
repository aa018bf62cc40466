// SPDX-License-Identifier: MIT
#include "puzzle/game_settings.h"

#include "platform/prefs.h"
#include "platform/words.h"
#include "puzzle/level_data.h"

// Maps preference integers to typed answers on reading and back on writing. Only a stored 1 counts
// as reduced motion, so an unset key and a stray 2 both read as off.
bool GameSettings::ReducedMotion() { return Engine::PlayerPrefs::GetInt(REDUCED_MOTION, 0) == 1; }

void GameSettings::ReducedMotion(bool on) { Engine::PlayerPrefs::SetInt(REDUCED_MOTION, on ? 1 : 0); }

bool GameSettings::DropPreview(const LevelDatabase& levels, const LevelData& level) {
  // Read with a default that is neither choice, a missing key is told apart from both.
  const int stored = Engine::PlayerPrefs::GetInt(DROP_PREVIEW, -1);
  if (stored == 0 || stored == 1) return stored == 1;
  // Any other stored number, such as 2, also ends up here and counts as no choice.
  return levels.chapters.empty() || level.chapter == 0;
}

void GameSettings::DropPreview(bool on) { Engine::PlayerPrefs::SetInt(DROP_PREVIEW, on ? 1 : 0); }

std::string GameSettings::Language() {
  const int id = Engine::PlayerPrefs::GetInt(LANGUAGE, 0);
  for (const Engine::Words::Language& l : Engine::Words::Languages())
    if (l.id == id) return l.code;
  return {};
}

void GameSettings::Language(const std::string& code) {
  for (const Engine::Words::Language& l : Engine::Words::Languages())
    if (code == l.code) {
      Engine::PlayerPrefs::SetInt(LANGUAGE, l.id);
      return;
    }
  // A code that matches no listed language erases the earlier choice, so the next Language() looks
  // up number 0.
  Engine::PlayerPrefs::DeleteKey(LANGUAGE);
}
