// SPDX-License-Identifier: MIT
// Calendar dates as the daily board reads them: the date alone names the board, so the same day
// gives the same board on every machine, whatever its time zone or clock says the time is (the
// caller picks the date: the player's local date in the game).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Rules {

// A day of the proleptic Gregorian calendar (the one in use today, extended backwards).
struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the month's length
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// "YYYY-MM-DD" (four digits, two, two) naming a real day of the years 1 to 9999; empty otherwise
// ("2024-02-30", "2024-2-3", "24-02-03" are not dates).
std::optional<CalendarDate> ParseDate(std::string_view text);
// "YYYY-MM-DD".
std::string ToString(const CalendarDate& date);
// Days since 1970-01-01 (negative before it); one more for each next day.
std::int64_t DayNumber(const CalendarDate& date);

}  // namespace Rules
