#include "puzzle/game_settings.h"

#include "platform/prefs.h"

bool GameSettings::ReducedMotion() { return Engine::PlayerPrefs::GetInt(REDUCED_MOTION, 0) == 1; }

void GameSettings::ReducedMotion(bool on) { Engine::PlayerPrefs::SetInt(REDUCED_MOTION, on ? 1 : 0); }
