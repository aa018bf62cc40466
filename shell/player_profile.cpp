// SPDX-License-Identifier: MIT
#include "shell/player_profile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/events/event_manager.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "shell/player_pref_parameter.h"

namespace EM = Korvane::Core::Runtime::EventManager;

// Holds gold and the level number in memory and moves the two between memory and the preference
// store in Load and Save, so Load has to run before Save or the defaults 0 and 1 overwrite what
// was stored. Best move counts take another path: RecordWin writes them under their own keys
// directly. Wins and spending change gold through AddGold, which clamps the sum, then puts the new
// total in the one reused event before raising it.
PlayerProfile::PlayerProfile() = default;

void PlayerProfile::Gold(int value) {
  gold = value;
  changeGoldEvent.Gold(value);
  EM::EventManager::Instance().Raise(changeGoldEvent);
}

void PlayerProfile::Add(int value) {
  // Compares by subtraction, so the test itself can't overflow: gold 2147483640 plus 10 is above
  // 2147483637 and stops at 2147483647.
  if (value >= 0) {
    // Saturate instead of overflowing.
    if (gold > std::numeric_limits<int>::max() - value)
      gold = std::numeric_limits<int>::max();
    else
      gold += value;
  } else {
    // |value| computed without overflow for the smallest int.
    const long long magnitude = -static_cast<long long>(value);
    // Past this test the magnitude is below gold, so it fits an int; gold 30 with value -45 ends
    // at 0.
    if (magnitude >= gold)
      gold = 0;
    else
      gold -= static_cast<int>(magnitude);
  }
}

void PlayerProfile::AddGold(int value) {
  Add(value);
  changeGoldEvent.Gold(gold);
  EM::EventManager::Instance().Raise(changeGoldEvent);
}

void PlayerProfile::AddGoldNoEvent(int value) {
  Add(value);
  // The event already carries the new total, so RaiseGoldEvent can announce it later.
  changeGoldEvent.Gold(gold);
}

void PlayerProfile::RaiseGoldEvent() { EM::EventManager::Instance().Raise(changeGoldEvent); }

bool PlayerProfile::IsInEEARegion() const { return Engine::PlayerPrefs::GetInt(PlayerPrefParameter::IS_IN_EEA_REGION, 0) == 1; }

void PlayerProfile::Load() {
  int stored = Engine::PlayerPrefs::GetInt(PlayerPrefParameter::GOLD, 0);
  if (stored < 0) {
    // A hand-edited or damaged store; gold is never below 0 (spending stops there).
    Engine::Log::Warning("Stored gold " + std::to_string(stored) + " under \"" + PlayerPrefParameter::GOLD + "\" is below 0; starting with 0");
    stored = 0;
  }
  Gold(stored);
  GameLevel = Engine::PlayerPrefs::GetInt(PlayerPrefParameter::GAME_LEVEL, 1);
  if (GameLevel < 1) {
    // A hand-edited or damaged store; level numbers start at 1.
    Engine::Log::Warning("Stored level number " + std::to_string(GameLevel) + " under \"" +
                         PlayerPrefParameter::GAME_LEVEL + "\" is below 1; starting at level 1");
    GameLevel = 1;
  }
}

void PlayerProfile::Save() {
  Engine::Log::Info("______Start saving player data");
  Engine::PlayerPrefs::SetInt(PlayerPrefParameter::GOLD, gold);
  Engine::PlayerPrefs::SetInt(PlayerPrefParameter::GAME_LEVEL, GameLevel);
  Engine::PlayerPrefs::Save();
  Engine::Log::Info("______Finish saving player data");
}

std::string PlayerProfile::BestMovesKey(int n) { return std::string(PlayerPrefParameter::BEST_MOVES_PREFIX) + std::to_string(n); }

std::optional<int> PlayerProfile::BestMoves(int n) const { return BestMoves(BestMovesKey(n)); }

std::optional<int> PlayerProfile::BestMoves(const std::string& key) const {
  if (!Engine::PlayerPrefs::HasKey(key)) return std::nullopt;
  const int v = Engine::PlayerPrefs::GetInt(key, -1);
  if (v < 0) return std::nullopt;
  return v;
}

std::string PlayerProfile::OutsideBestKey(const std::string& code) {
  std::uint32_t h = 2166136261u;
  for (const char c : code) {
    // The cast keeps bytes above 127 from being sign-extended, and the product wraps at 32 bits.
    // Any change to this loop gives the same code another key, and bests stored before would no
    // longer be found.
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key = PlayerPrefParameter::OUTSIDE_BEST_PREFIX;
  // Highest digit first with zeros kept, so every key has eight digits: a hash of 0x2a ends as
  // 0000002a.
  for (int shift = 28; shift >= 0; shift -= 4) key += kHex[(h >> shift) & 15u];
  return key;
}

std::string PlayerProfile::DailyBestKey(const std::string& date) {
  std::string key = PlayerPrefParameter::DAILY_BEST_PREFIX;
  for (const char c : date)
    if (c >= '0' && c <= '9') key += c;
  return key;
}

PlayerProfile::WinReward PlayerProfile::RecordWin(int n, int moves, std::optional<int> par) {
  if (n < 1) {
    WinReward r;
    r.firstWin = true;
    r.gold = kFirstWinGold;
    r.best = moves;
    AddGold(r.gold);
    return r;
  }
  return RecordWin(BestMovesKey(n), moves, par, true);
}

PlayerProfile::WinReward PlayerProfile::RecordWin(const std::string& key, int moves, std::optional<int> par, bool pays) {
  WinReward r;
  // Read before the new best is stored, or every win would look like a repeat.
  const std::optional<int> before = BestMoves(key);
  r.firstWin = !before;
  r.newBest = !before || moves < *before;
  r.best = r.newBest ? moves : *before;
  if (r.newBest) Engine::PlayerPrefs::SetInt(key, moves);
  const bool inPar = par && moves <= *par;
  const bool wasInPar = par && before && *before <= *par;
  // With par 8, a best of 10 and a win in 8, parBonus is set; a later win in 7 is a new best
  // without a bonus.
  r.parBonus = inPar && !wasInPar;
  if (!pays) return r;
  r.gold = (r.firstWin ? kFirstWinGold : 0) + (r.parBonus ? kParBonusGold : 0);
  if (r.gold > 0) AddGold(r.gold);
  return r;
}

bool PlayerProfile::SpendGold(int cost) {
  // A negative cost is refused because AddGold(-cost) would add gold.
  if (cost < 0 || gold < cost) return false;
  AddGold(-cost);
  return true;
}
