// SPDX-License-Identifier: MIT
// One time scale for the core library: whole seconds since 1 January 2015 00:00:00 on the
// device's local wall clock, optionally shifted by the difference between a server's clock and
// the device's (Setup). "Now" is always Engine::Clock::LocalNow(), which follows changes the user
// makes to the device time.
//
// Main thread only: FormatTime reuses one shared builder and Setup writes the shared correction.
// Date-time results outside years 1..9999 throw std::out_of_range.
#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace Korvane::Core::Runtime::Utils {

class TimeUtils {
 public:
  TimeUtils() = delete;

  static inline const std::string dateFormat{"dd/MMM/yyyy"};
  static inline const std::string timeFormat{"HH:mm:ss"};
  static constexpr std::int32_t secondsPerDay = 86400;
  static constexpr std::int32_t secondsPerMinute = 60;
  static constexpr std::int32_t secondsPerHour = 3600;
  static constexpr std::int32_t secondPerWeek = 7 * secondsPerDay;

  // Records the server correction: currentTimeServer minus the device's epoch seconds now.
  static void Setup(std::int32_t currentTimeServer);

  // Whole seconds from the epoch to `time`, truncated toward zero; a time before the epoch gives
  // the two's complement of the negative count.
  static std::uint64_t ConvertToTimeInSecond(const Engine::DateTime& time);
  static std::int64_t ConvertToTimeInSecondLong(const Engine::DateTime& time);
  // The epoch plus that many seconds.
  static Engine::DateTime ConvertToDateTime(std::int32_t timeSecond);
  static Engine::DateTime ConvertToDateTimeLong(std::int64_t timeSecond);

  // Now on the corrected scale.
  static std::int32_t GetCurrentTimeInSecond();
  static std::int64_t GetCurrentTimeInMilisecond();
  static Engine::DateTime GetCurrentDateTime();
  // Epoch seconds of the corrected today / of `date`'s day, at 00:00:00.
  static std::uint64_t GetTodayMidnightTimeInSecond();
  static std::uint64_t GetMidnightTimeOfDate(const Engine::DateTime& date);

  // "dd/MMM/yyyy HH:mm:ss".
  static std::string GetDateTimeFormat();

  // The first `dayOfWeek` strictly after `from` (1 to 7 days later), time of day kept.
  static Engine::DateTime NextDayOfWeek(const Engine::DateTime& from, Engine::DayOfWeek dayOfWeek);
  // "Sunday" .. "Saturday" for 0..6, the empty text otherwise.
  static std::string GetDayOfWeekName(int day);
  // Compact duration text: "0s", "45s", "2m 5s", "1h:2m", "1d:2h"; whole days, hours and minutes
  // keep their trailing separator ("1d:", "1h:", "1m ").
  static std::string FormatTime(std::int64_t timeInSeconds);

  // `dow` of the Monday-based week of `currentDate` (Sunday closes the week), of the next week,
  // of the previous week; time of day kept.
  static Engine::DateTime GetThisWeekDay(const Engine::DateTime& currentDate, Engine::DayOfWeek dow);
  static Engine::DateTime GetNextWeekDay(const Engine::DateTime& currentDate, Engine::DayOfWeek dow);
  static Engine::DateTime GetPreviousWeekDay(const Engine::DateTime& currentDate, Engine::DayOfWeek dow);
  // Midnight of the latest day on or before `dt` whose weekday is `startOfWeek`.
  static Engine::DateTime StartOfWeek(const Engine::DateTime& dt, Engine::DayOfWeek startOfWeek);

 private:
  static constexpr Engine::DateTime Jan1st2015{2015, 1, 1};
  static std::string strBuilder;
  static std::int32_t deltaSecondsWithServer;
};

}  // namespace Korvane::Core::Runtime::Utils
