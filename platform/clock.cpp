// SPDX-License-Identifier: MIT
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>

namespace Engine {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// Turns tick counts into calendar dates and supplies two clocks, one that reads the wall clock at
// each call and one that adds steadily counted time to a single reading taken at start-up. Each
// clock first looks at its own test override, which the scoped classes install and put back. The
// overrides are plain globals without a lock. Results of date arithmetic pass through FromTicks,
// which enforces the calendar range.
struct Civil {
  int year, month, day;
};

// Calendar date of a day counted from 0001-01-01, by 400-, 100-, 4- and 1-year cycles.
Civil CivilFromDays(std::int64_t n) {
  constexpr std::int64_t DaysPer400 = 146'097, DaysPer100 = 36'524, DaysPer4 = 1'461;
  const std::int64_t y400 = n / DaysPer400;
  n %= DaysPer400;
  // Four centuries are one day shorter than the 400-year cycle, so its last day divides to 4. Day
  // 146096 gives y100 3, y4 24 and y1 3, hence year 400, with 365 days left over: December 31.
  std::int64_t y100 = n / DaysPer100;
  if (y100 == 4) y100 = 3;  // the last day of a 400-year cycle
  n -= y100 * DaysPer100;
  const std::int64_t y4 = n / DaysPer4;
  n %= DaysPer4;
  std::int64_t y1 = n / 365;
  if (y1 == 4) y1 = 3;  // the last day of a leap year
  n -= y1 * 365;
  // The cycles count completed years, so day 0 falls in year 1.
  const int year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  int month = 1;
  // n is zero-based: a remainder equal to the month's length is already the first of the next
  // month.
  while (n >= DateTime::DaysInMonth(year, month)) {
    n -= DateTime::DaysInMonth(year, month);
    ++month;
  }
  return {year, month, static_cast<int>(n) + 1};
}

Civil CivilOf(std::int64_t ticks) { return CivilFromDays(ticks / TimeSpan::TicksPerDay); }

// The real local wall clock, read through the C library's time-zone rules.
DateTime ReadLocalWallClock() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // Floor, not truncation, keeps the fraction non-negative for times before 1970 as well.
  const auto whole = std::chrono::floor<std::chrono::seconds>(since);
  const std::int64_t fraction = std::chrono::duration_cast<Ticks>(since - whole).count();
  const std::time_t t = static_cast<std::time_t>(whole.count());
  // Picks up a changed TZ, so the clock follows changes of the device's zone too.
  tzset();
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    // Not representable as a local calendar time: fall back to the zone-less count.
    return DateTime(1970, 1, 1).AddSeconds(whole.count()).AddTicks(fraction);
  }
  // tm_sec is 60 during a leap second; the date-time has no such second.
  return DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, std::min(local.tm_sec, 59))
      .AddTicks(fraction);
}

// Empty means the real clock is read; the two overrides are independent of each other.
std::optional<DateTime> g_localNowOverride;
std::optional<DateTime> g_deviceNowOverride;

struct DeviceAnchor {
  DateTime wall;
  std::chrono::steady_clock::time_point steady;
};

// The function-local static is built once, on the first call, so a static initializer elsewhere
// that asks for the device time earlier still gets a complete anchor.
const DeviceAnchor& StartupAnchor() {
  static const DeviceAnchor anchor{ReadLocalWallClock(), std::chrono::steady_clock::now()};
  return anchor;
}
// Reads the anchor while the program starts, not at the first use of the device clock.
[[maybe_unused]] const DeviceAnchor& g_startupAnchor = StartupAnchor();

}  // namespace

TimeSpan TimeSpan::FromSeconds(std::int64_t seconds) {
  std::int64_t ticks = 0;
  // The product leaves 64 bits at roughly 922 billion seconds in either direction; the builtin
  // reports that without the undefined behaviour of signed overflow.
  if (__builtin_mul_overflow(seconds, TicksPerSecond, &ticks))
    throw std::out_of_range("TimeSpan seconds out of range");
  return TimeSpan(ticks);
}

// Year, Month and Day each repeat the whole conversion; ToString converts once and uses all three
// parts.
int DateTime::Year() const { return CivilOf(ticks_).year; }
int DateTime::Month() const { return CivilOf(ticks_).month; }
int DateTime::Day() const { return CivilOf(ticks_).day; }

DateTime DateTime::AddTicks(std::int64_t ticks) const {
  std::int64_t result = 0;
  // This catches only 64-bit wraparound; FromTicks then rejects sums outside years 1 to 9999.
  if (__builtin_add_overflow(ticks_, ticks, &result)) throw std::out_of_range("DateTime out of range");
  return FromTicks(result);
}

DateTime DateTime::AddSeconds(std::int64_t seconds) const {
  return AddTicks(TimeSpan::FromSeconds(seconds).Ticks());
}

DateTime DateTime::AddDays(std::int64_t days) const {
  std::int64_t ticks = 0;
  if (__builtin_mul_overflow(days, TimeSpan::TicksPerDay, &ticks))
    throw std::out_of_range("DateTime out of range");
  return AddTicks(ticks);
}

DateTime DateTime::operator-(TimeSpan span) const {
  std::int64_t result = 0;
  // Subtracts directly instead of adding the negated span, because the smallest 64-bit value has
  // no negation.
  if (__builtin_sub_overflow(ticks_, span.Ticks(), &result))
    throw std::out_of_range("DateTime out of range");
  return FromTicks(result);
}

std::string DateTime::ToString() const {
  const Civil c = CivilOf(ticks_);
  char buf[40];
  // The remainder is below 10,000,000, so seven padded digits hold it: 5 ticks print as .0000005.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%07lld", c.year, c.month, c.day,
                Hour(), Minute(), Second(),
                static_cast<long long>(ticks_ % TimeSpan::TicksPerSecond));
  return buf;
}

std::ostream& operator<<(std::ostream& os, const DateTime& d) { return os << d.ToString(); }
std::ostream& operator<<(std::ostream& os, TimeSpan s) { return os << s.Ticks() << " ticks"; }

namespace Clock {
DateTime LocalNow() { return g_localNowOverride ? *g_localNowOverride : ReadLocalWallClock(); }
// Handing back the old value lets a caller restore it, which is how nested scopes unwind.
std::optional<DateTime> SetLocalNowForTest(std::optional<DateTime> now) {
  auto previous = g_localNowOverride;
  g_localNowOverride = now;
  return previous;
}
}  // namespace Clock

ScopedLocalNow::ScopedLocalNow(DateTime now) : previous_(Clock::SetLocalNowForTest(now)), now_(now) {}
ScopedLocalNow::~ScopedLocalNow() { Clock::SetLocalNowForTest(previous_); }
// previous_ stays as it was, so the destructor still restores the state from before construction.
void ScopedLocalNow::Set(DateTime now) {
  now_ = now;
  Clock::SetLocalNowForTest(now_);
}
// Counts from this object's own time, not from whatever override is installed at the moment.
void ScopedLocalNow::Advance(TimeSpan span) { Set(now_ + span); }

namespace DeviceClock {
DateTime Now() {
  if (g_deviceNowOverride) return *g_deviceNowOverride;
  const DeviceAnchor& anchor = StartupAnchor();
  // The steady clock never runs backwards, so the elapsed time is not negative. The cast drops
  // anything below 100 ns, and a later zone or daylight-saving change does not shift the result.
  const auto elapsed = std::chrono::steady_clock::now() - anchor.steady;
  return anchor.wall.AddTicks(std::chrono::duration_cast<Ticks>(elapsed).count());
}
std::optional<DateTime> SetForTest(std::optional<DateTime> now) {
  auto previous = g_deviceNowOverride;
  g_deviceNowOverride = now;
  return previous;
}
}  // namespace DeviceClock

// Scopes must end in reverse order of creation, as locals do, or an older setting would replace a
// newer one.
ScopedDeviceClock::ScopedDeviceClock(DateTime now) : previous_(DeviceClock::SetForTest(now)), now_(now) {}
ScopedDeviceClock::~ScopedDeviceClock() { DeviceClock::SetForTest(previous_); }
void ScopedDeviceClock::Set(DateTime now) {
  now_ = now;
  DeviceClock::SetForTest(now_);
}
void ScopedDeviceClock::Advance(TimeSpan span) { Set(now_ + span); }

}  // namespace Engine
