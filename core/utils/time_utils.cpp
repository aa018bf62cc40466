// SPDX-License-Identifier: MIT
#include "core/utils/time_utils.h"

#include <charconv>

namespace Korvane::Core::Runtime::Utils {

using Engine::DateTime;
using Engine::DayOfWeek;
using Engine::TimeSpan;

namespace {
// Room for the longest text FormatTime writes ("106751991167300d:23h").
constexpr std::size_t BuilderCapacity = 32;

// The capacity is reserved once so that FormatTime can clear and refill the same string without
// growing it.
std::string MakeBuilder() {
  std::string s;
  s.reserve(BuilderCapacity);
  return s;
}

// Appends the plain decimal digits of `value` without making a string of its own.
void AppendNumber(std::string& out, std::int64_t value) {
  // The longest 64-bit value takes 19 digits and a sign, 20 characters, so the conversion always
  // fits and its error code needs no check.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Weekday counted from Monday: Monday = 1 .. Saturday = 6, Sunday = 7.
int MondayBasedDay(const DateTime& d) {
  // Without the shift to 7, a Sunday would count as day 0, and that week's Monday would come out
  // one day later instead of six days earlier.
  const int day = static_cast<int>(d.DayOfWeek());
  return day == 0 ? 7 : day;
}
}  // namespace

std::string TimeUtils::strBuilder = MakeBuilder();
// Stays 0 until Setup runs, so up to then the corrected time equals the device's own.
std::int32_t TimeUtils::deltaSecondsWithServer = 0;

// With a server time of 1000 and a device time of 940 the correction is 60, which the "current
// time" methods add to each later clock reading. A change of the device clock after this shifts
// their results until Setup is called again.
void TimeUtils::Setup(std::int32_t currentTimeServer) {
  const auto deviceSeconds = static_cast<std::int32_t>(ConvertToTimeInSecondLong(Engine::Clock::LocalNow()));
  // Wraps like the 32-bit arithmetic it stands for instead of overflowing.
  deltaSecondsWithServer = static_cast<std::int32_t>(static_cast<std::uint32_t>(currentTimeServer) -
                                                     static_cast<std::uint32_t>(deviceSeconds));
}

std::uint64_t TimeUtils::ConvertToTimeInSecond(const DateTime& time) {
  return static_cast<std::uint64_t>(ConvertToTimeInSecondLong(time));
}

// 1.9 seconds before the epoch gives -1, not -2.
std::int64_t TimeUtils::ConvertToTimeInSecondLong(const DateTime& time) {
  // Integer division truncates toward zero, also before the epoch.
  return (time - Jan1st2015).Ticks() / TimeSpan::TicksPerSecond;
}

DateTime TimeUtils::ConvertToDateTime(std::int32_t timeSecond) {
  return Jan1st2015.AddSeconds(timeSecond);
}

DateTime TimeUtils::ConvertToDateTimeLong(std::int64_t timeSecond) {
  return Jan1st2015.AddSeconds(timeSecond);
}

std::int32_t TimeUtils::GetCurrentTimeInSecond() {
  const auto seconds = static_cast<std::uint32_t>(ConvertToTimeInSecondLong(Engine::Clock::LocalNow()));
  // The sum is made in unsigned arithmetic, where wrapping is defined; a signed overflow would be
  // undefined behaviour.
  return static_cast<std::int32_t>(seconds + static_cast<std::uint32_t>(deltaSecondsWithServer));
}

std::int64_t TimeUtils::GetCurrentTimeInMilisecond() {
  const std::int64_t ms = (Engine::Clock::LocalNow() - Jan1st2015).Ticks() / TimeSpan::TicksPerMillisecond;
  // Widened before the multiplication: a correction above 2,147,483 seconds, about 25 days, would
  // overflow 32 bits once turned into milliseconds.
  return ms + static_cast<std::int64_t>(deltaSecondsWithServer) * 1000;
}

DateTime TimeUtils::GetCurrentDateTime() {
  return Engine::Clock::LocalNow().AddSeconds(deltaSecondsWithServer);
}

std::uint64_t TimeUtils::GetTodayMidnightTimeInSecond() {
  // The day is taken from the corrected clock, so near midnight it can differ from the date the
  // device shows.
  return GetMidnightTimeOfDate(GetCurrentDateTime());
}

std::uint64_t TimeUtils::GetMidnightTimeOfDate(const DateTime& date) {
  return ConvertToTimeInSecond(DateTime(date.Year(), date.Month(), date.Day()));
}

std::string TimeUtils::GetDateTimeFormat() { return dateFormat + " " + timeFormat; }

DateTime TimeUtils::NextDayOfWeek(const DateTime& from, DayOfWeek dayOfWeek) {
  const int d = static_cast<int>(from.DayOfWeek());
  const int target = static_cast<int>(dayOfWeek);
  // From Wednesday (3), Friday (5) is 2 days on, Monday (1) is 1 + 7 - 3 = 5, and Wednesday itself
  // is 7, never 0.
  return from.AddDays(d < target ? target - d : target + 7 - d);
}

std::string TimeUtils::GetDayOfWeekName(int day) {
  static const char* const names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
  return day >= 0 && day < 7 ? names[day] : "";
}

// Writes the largest non-zero unit and at most one more, skipping units that are zero: 90061 gives
// "1d:1h", 86700 gives "1d:5m" and 3605 gives "1h:5s". The caller gets a copy, so the next call's
// clearing of the shared builder does not touch earlier results.
std::string TimeUtils::FormatTime(std::int64_t timeInSeconds) {
  strBuilder.clear();
  if (timeInSeconds <= 0) {
    strBuilder += "0s";
    return strBuilder;
  }
  // Each remainder strips the larger units first: 93784 splits into 1 day, 2 hours, 3 minutes and
  // 4 seconds.
  const std::int64_t days = timeInSeconds / secondsPerDay;
  const std::int64_t hours = timeInSeconds % secondsPerDay / secondsPerHour;
  const std::int64_t minutes = timeInSeconds % secondsPerHour / secondsPerMinute;
  const std::int64_t seconds = timeInSeconds % secondsPerMinute;
  // A separator is written as soon as its unit is, before it is known whether anything follows.
  bool leadingUnit = false;
  if (days > 0) {
    AppendNumber(strBuilder, days);
    strBuilder += "d:";
    leadingUnit = true;
  }
  if (hours > 0) {
    AppendNumber(strBuilder, hours);
    strBuilder += 'h';
    // A day was already written, so minutes and seconds are dropped here.
    if (leadingUnit) return strBuilder;
    strBuilder += ':';
    leadingUnit = true;
  }
  if (minutes > 0) {
    AppendNumber(strBuilder, minutes);
    strBuilder += 'm';
    if (leadingUnit) return strBuilder;
    strBuilder += ' ';
  }
  if (seconds > 0) {
    AppendNumber(strBuilder, seconds);
    strBuilder += 's';
  }
  return strBuilder;
}

DateTime TimeUtils::GetThisWeekDay(const DateTime& currentDate, DayOfWeek dow) {
  return currentDate.AddDays(static_cast<int>(dow) - MondayBasedDay(currentDate));
}

DateTime TimeUtils::GetNextWeekDay(const DateTime& currentDate, DayOfWeek dow) {
  return currentDate.AddDays(7 + static_cast<int>(dow) - MondayBasedDay(currentDate));
}

DateTime TimeUtils::GetPreviousWeekDay(const DateTime& currentDate, DayOfWeek dow) {
  return currentDate.AddDays(-7 + static_cast<int>(dow) - MondayBasedDay(currentDate));
}

DateTime TimeUtils::StartOfWeek(const DateTime& dt, DayOfWeek startOfWeek) {
  // Adding 7 keeps the left side of % from going negative, as C++ would carry the sign into the
  // result. For a Sunday (0) and weeks starting on Monday (1) this is (7 - 1) % 7 = 6 days back.
  const int diff = (7 + (static_cast<int>(dt.DayOfWeek()) - static_cast<int>(startOfWeek))) % 7;
  return dt.AddDays(-diff).Date();
}

}  // namespace Korvane::Core::Runtime::Utils
