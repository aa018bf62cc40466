// SPDX-License-Identifier: MIT
// Calendar date-times and the two clocks of the device.
//
//   DateTime     a calendar date and time of day, years 1..9999, in ticks of 100 ns counted from
//                0001-01-01 00:00:00. It carries no time zone: arithmetic is plain tick arithmetic,
//                so subtracting two local date-times ignores daylight-saving shifts between them.
//   TimeSpan     a signed count of ticks (the result of subtracting two date-times).
//   Clock        the device's local wall clock: follows every change the user makes to the
//                device time. Tests install a fixed "now" with ScopedLocalNow.
//   DeviceClock  a local date-time that resists changes of the device time: the wall clock read
//                once at start-up, advanced by a monotonic clock. Tests install one they set
//                with ScopedDeviceClock.
//
// Every operation that would leave the range 0001-01-01 .. 9999-12-31 23:59:59.9999999, and every
// calendar field out of its range, throws std::out_of_range.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>

namespace Engine {

enum class DayOfWeek : std::uint8_t {
  Sunday = 0, Monday = 1, Tuesday = 2, Wednesday = 3, Thursday = 4, Friday = 5, Saturday = 6
};

class TimeSpan {
 public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
  // Whole seconds; throws std::out_of_range when the tick count would overflow 64 bits.
  static TimeSpan FromSeconds(std::int64_t seconds);

  constexpr std::int64_t Ticks() const { return ticks_; }
  constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
  constexpr double TotalMilliseconds() const {
    return static_cast<double>(ticks_) / TicksPerMillisecond;
  }

  constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
  friend constexpr bool operator==(TimeSpan, TimeSpan) = default;
  friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

 private:
  std::int64_t ticks_ = 0;
};

class DateTime {
 public:
  static constexpr std::int64_t MinTicks = 0;
  // 9999-12-31 23:59:59.9999999
  static constexpr std::int64_t MaxTicks = 3'652'059 * TimeSpan::TicksPerDay - 1;

  // 0001-01-01 00:00:00.
  constexpr DateTime() = default;
  // Throws std::out_of_range unless year 1..9999, month 1..12, day 1..days of that month,
  // hour 0..23, minute 0..59, second 0..59, millisecond 0..999.
  constexpr DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int millisecond = 0)
      : ticks_(DateTicks(year, month, day) + TimeTicks(hour, minute, second, millisecond)) {}
  // Throws std::out_of_range outside MinTicks..MaxTicks.
  static constexpr DateTime FromTicks(std::int64_t ticks) {
    if (ticks < MinTicks || ticks > MaxTicks) throw std::out_of_range("DateTime ticks out of range");
    DateTime d;
    d.ticks_ = ticks;
    return d;
  }

  constexpr std::int64_t Ticks() const { return ticks_; }
  int Year() const;
  int Month() const;   // 1..12
  int Day() const;     // 1..31
  int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
  int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
  int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
  int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
  // Sunday = 0 .. Saturday = 6.
  Engine::DayOfWeek DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<Engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
  }
  // The same day at 00:00:00.
  DateTime Date() const { return FromTicks(ticks_ - ticks_ % TimeSpan::TicksPerDay); }

  // Each throws std::out_of_range when the result leaves the range.
  DateTime AddTicks(std::int64_t ticks) const;
  DateTime AddSeconds(std::int64_t seconds) const;
  DateTime AddDays(std::int64_t days) const;
  DateTime operator+(TimeSpan span) const { return AddTicks(span.Ticks()); }
  DateTime operator-(TimeSpan span) const;
  TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }

  friend constexpr bool operator==(DateTime, DateTime) = default;
  friend constexpr auto operator<=>(DateTime, DateTime) = default;

  static constexpr bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  }
  // Throws std::out_of_range unless year 1..9999 and month 1..12.
  static constexpr int DaysInMonth(int year, int month) {
    if (year < 1 || year > 9999) throw std::out_of_range("DateTime year out of range");
    if (month < 1 || month > 12) throw std::out_of_range("DateTime month out of range");
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
  }

  // "yyyy-MM-dd HH:mm:ss.fffffff", for logs and test messages.
  std::string ToString() const;

 private:
  static constexpr std::int64_t DateTicks(int year, int month, int day) {
    if (day < 1 || day > DaysInMonth(year, month)) throw std::out_of_range("DateTime day out of range");
    // Days from 0001-01-01 to the first of the month.
    const std::int64_t y = year - 1;
    std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return (days + day - 1) * TimeSpan::TicksPerDay;
  }
  static constexpr std::int64_t TimeTicks(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
      throw std::out_of_range("DateTime time of day out of range");
    return hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
           second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
  }

  std::int64_t ticks_ = 0;
};

std::ostream& operator<<(std::ostream& os, const DateTime& d);
std::ostream& operator<<(std::ostream& os, TimeSpan s);

namespace Clock {
// The device's local wall-clock time (the installed test time, if any).
DateTime LocalNow();
// Installs a fixed "now" for LocalNow (nullopt: the real clock again); returns the previous one.
std::optional<DateTime> SetLocalNowForTest(std::optional<DateTime> now);
}  // namespace Clock

// Fixes Clock::LocalNow() for its lifetime; the previous setting comes back afterwards.
class ScopedLocalNow {
 public:
  explicit ScopedLocalNow(DateTime now);
  ~ScopedLocalNow();
  ScopedLocalNow(const ScopedLocalNow&) = delete;
  ScopedLocalNow& operator=(const ScopedLocalNow&) = delete;
  void Set(DateTime now);
  void Advance(TimeSpan span);

 private:
  std::optional<DateTime> previous_;
  DateTime now_;
};

namespace DeviceClock {
// Local date-time that changes of the device time do not move. On the desktop: the wall clock
// read at start-up plus the time a monotonic clock counted since then.
DateTime Now();
// Installs a fixed device time (nullopt: the real device clock again); returns the previous one.
std::optional<DateTime> SetForTest(std::optional<DateTime> now);
}  // namespace DeviceClock

// Fixes DeviceClock::Now() for its lifetime; the previous setting comes back afterwards.
class ScopedDeviceClock {
 public:
  explicit ScopedDeviceClock(DateTime now);
  ~ScopedDeviceClock();
  ScopedDeviceClock(const ScopedDeviceClock&) = delete;
  ScopedDeviceClock& operator=(const ScopedDeviceClock&) = delete;
  void Set(DateTime now);
  void Advance(TimeSpan span);

 private:
  std::optional<DateTime> previous_;
  DateTime now_;
};

}  // namespace Engine
