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
};
