// SPDX-License-Identifier: MIT
// The player's settings that the board and the screens both read. Each lives in the preference
// store as an integer (1 on, 0 off) and is read from it on every query, so a change takes
// effect at once and there is no copy to keep in step; the store is flushed with the profile
// (on pause and quit).
//
//   if (!GameSettings::ReducedMotion()) StartShake();
//
// The sound, music and vibration switches belong to the sound controller (shell/), which keeps
// them under "sound", "music" and "vibration".
#pragma once

class LevelDatabase;
class LevelData;

#include <string>

class GameSettings {
 public:
  // Preference keys.
  static constexpr const char* REDUCED_MOTION = "reduced_motion";
  static constexpr const char* DROP_PREVIEW = "drop_preview";
  static constexpr const char* LANGUAGE = "language";

  // Reduced motion: a jammed board and a piece that cannot move do not shake, a win sets off no
  // fireworks, and panels fade in and out without their pop. Off unless stored as 1.
  static bool ReducedMotion();
  static void ReducedMotion(bool on);

  // The drop preview under a held gear: stored 1 it shows on every level, 0 on none. Until the
  // player chooses (nothing stored) it shows in the first chapter only: there a new player learns
  // how the rule answers, and the rest of the game is theirs to puzzle out. A database that
  // names no chapters is one chapter; a level in none of the chapters it names is not in the
  // first.
  static bool DropPreview(const LevelDatabase& levels, const LevelData& level);
  // The player's choice, for every level.
  static void DropPreview(bool on);

  // The language the player chose: a catalogue's name ("de", "pt_BR", "en" for English), or ""
  // to follow the environment (nothing stored, or a number no language has). Stored as the
  // language's number (Engine::Words::Languages()).
  static std::string Language();
  static void Language(const std::string& code);
};
