// SPDX-License-Identifier: MIT
// The daily board: one generated board per calendar date (Rules::DailyLevel, the same on every
// machine for a date), reached from the level list, its best kept in the store under the date
// (PlayerProfile::DailyBestKey), its first win paying as a level's does.
#pragma once
#include <memory>
#include <string>

#include "puzzle/rules/calendar.h"

class LevelData;

namespace DailyBoard {

// Today on the device's clock.
Rules::CalendarDate Today();
// The board of `date`, solved (its par set); the last one made is kept, so asking again for the
// same date gives the same object.
std::shared_ptr<LevelData> Level(const Rules::CalendarDate& date);
// What the level label shows while it is played: "Daily 2025-06-14".
std::string Title(const Rules::CalendarDate& date);

}  // namespace DailyBoard
