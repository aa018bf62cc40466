// SPDX-License-Identifier: MIT
// The player's saved state: gold and the 1-based number of the level to play, kept in the
// preference store. Values live in memory between saves.
#pragma once
#include <optional>
#include <string>

#include "shell/change_gold_event.h"

class PlayerProfile {
 public:
  PlayerProfile();

  // 1-based number of the level to play; 1 when nothing is stored. Never below 1.
  int GameLevel = 1;

  int Gold() const { return gold; }
  // Stores the value and announces it through the event manager.
  void Gold(int value);
  // Adds (or, when negative, takes away without going below zero) and announces. Sums past the
  // largest 32-bit value stay at it.
  void AddGold(int value);
  void AddGoldNoEvent(int value);
  void RaiseGoldEvent();
  bool IsInEEARegion() const;

  void Load();
  void Save();

  // Gold the game gives and takes (README, "Gold"): a player who wins every level in par earns
  // a hint every three levels.
  static constexpr int kFirstWinGold = 10;
  static constexpr int kParBonusGold = 5;
  static constexpr int kHintCost = 3 * (kFirstWinGold + kParBonusGold);

  // The progress of level n of the database (1-based), kept in the store under "best_<n>".
  static std::string BestMovesKey(int n);
  // The fewest moves level n was won in; none before its first win (or for a stored value below 0).
  std::optional<int> BestMoves(int n) const;
  bool IsSolved(int n) const { return BestMoves(n).has_value(); }

  // The key of a level from outside the database (one of the player's, one from a code), by its
  // code: "level_<FNV-1a of the code, 8 hex digits>".
  static std::string OutsideBestKey(const std::string& code);
  // The key of the daily board of a date ("2025-06-14" -> "daily_20250614").
  static std::string DailyBestKey(const std::string& date);
  // The fewest moves recorded under `key`; none before a win.
  std::optional<int> BestMoves(const std::string& key) const;

  // What a win brought.
  struct WinReward {
    int gold = 0;
    bool firstWin = false;
    bool parBonus = false;  // won in par moves (or fewer) for the first time
    bool newBest = false;
    std::optional<int> best;  // the best after this win
  };
  // Records a win of level n in `moves` against its par (none: no bonus): the best move count
  // is stored, and the gold is added (and announced): kFirstWinGold the first time the level is
  // won, kParBonusGold the first time it is won in par. n below 1 (a board outside the
  // database) records nothing and gives the first-win gold.
  WinReward RecordWin(int n, int moves, std::optional<int> par);
  // The same under any key; `pays` false records the best and gives no gold (the player's own
  // levels and shared ones: a level made to be won again and again must not mint gold).
  WinReward RecordWin(const std::string& key, int moves, std::optional<int> par, bool pays);
  // Takes `cost` gold and announces it when there is that much; false (and nothing taken)
  // otherwise.
  bool SpendGold(int cost);

  // The event object this profile reuses for every announcement.
  const ChangeGoldEvent& GoldEvent() const { return changeGoldEvent; }

 private:
  void Add(int value);

  int gold = 0;
  ChangeGoldEvent changeGoldEvent;
};
