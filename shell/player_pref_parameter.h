// SPDX-License-Identifier: MIT
// The keys of the preference store. Every value stored under them is an integer.
#pragma once

class PlayerPrefParameter {
 public:
  static constexpr const char* IS_CONSENT_GRANTED = "consent_granted";
  static constexpr const char* GOLD = "Gold";
  static constexpr const char* IS_IN_EEA_REGION = "i_eea";
  static constexpr const char* GAME_LEVEL = "game_lvl";
  static constexpr const char* SOUND = "sound";
  static constexpr const char* MUSIC = "music";
  static constexpr const char* VIBRATION = "vibration";
  // Progress beyond the level number. Level n is the n-th level of the database (1-based).
  // "best_<n>": the fewest moves level n was won in; stored once it is won (solved).
  static constexpr const char* BEST_MOVES_PREFIX = "best_";
  // Levels from outside the database, by what they are: "level_<8 hex digits>" (the checksum
  // of the level's code: a level made, pasted or changed is a level of its own) and
  // "daily_<YYYYMMDD>": the fewest moves it was won in.
  static constexpr const char* OUTSIDE_BEST_PREFIX = "level_";
  static constexpr const char* DAILY_BEST_PREFIX = "daily_";
  // 1 once the "all levels complete" card was shown.
  static constexpr const char* ALL_LEVELS_DONE = "all_done";
  // 1 once the first-time hint of level 1 was seen through (a move was made).
  static constexpr const char* FIRST_HINT_DONE = "first_hint";
  // "card_<chapter name>": 1 once that chapter's card was shown.
  static constexpr const char* CARD_SHOWN_PREFIX = "card_";
};
