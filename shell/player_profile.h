// The player's saved state: gold and the 1-based number of the level to play, kept in the
// preference store. Values live in memory between saves.
#pragma once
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

  // The event object this profile reuses for every announcement.
  const ChangeGoldEvent& GoldEvent() const { return changeGoldEvent; }

 private:
  void Add(int value);

  int gold = 0;
  ChangeGoldEvent changeGoldEvent;
};
