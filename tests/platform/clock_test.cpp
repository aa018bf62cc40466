// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/clock.h"

using namespace Engine;

namespace {

// Checks a date type counted in 100 ns ticks, then the local and device clocks that return it. The
// date tests carry known calendar values through ticks and back, reject impossible fields, and
// push arithmetic up to and past both ends of the range. The clock tests read the real clocks with
// a few seconds of slack and compare exactly only while a scoped guard has fixed the time. Guards
// change state that outlives them, such as the TZ variable, so they are confined to blocks and
// undone in reverse order.
struct CalendarCase {
  int year, month, day, hour, minute, second, millisecond;
  DayOfWeek dayOfWeek;
};

// Sets TZ for the lifetime of the guard.
class ScopedTimeZone {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. tzset
  // then makes the C library reread TZ, for the whole process.
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Without this the C library could go on using the guard's zone after the variable is
    // restored.
    tzset();
  }

 private:
  // Empty means TZ was not set at all, which the destructor restores by unsetting it; a TZ set to
  // an empty string is kept as a value.
  std::optional<std::string> previous_;
};

DateTime UtcNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A period of 1/10'000'000 s is one tick, so 1.5 s after the epoch adds 15,000,000 ticks. TZ has
  // no influence here, which makes the result a reference for zone offsets.
  return DateTime(1970, 1, 1).AddTicks(std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since).count());
}

}  // namespace

TEST(DateTimeTest, CalendarFieldsRoundTripThroughTicks) {
  const CalendarCase cases[] = {
      {1, 1, 1, 0, 0, 0, 0, DayOfWeek::Monday},
      {1970, 1, 1, 0, 0, 0, 0, DayOfWeek::Thursday},
      {2000, 2, 29, 23, 59, 59, 999, DayOfWeek::Tuesday},   // leap day of a 400-year leap year
      {1900, 2, 28, 12, 0, 0, 0, DayOfWeek::Wednesday},     // 1900 is not a leap year
      {1900, 3, 1, 0, 0, 0, 0, DayOfWeek::Thursday},
      {2015, 1, 1, 0, 0, 0, 0, DayOfWeek::Thursday},
      {2016, 12, 31, 6, 7, 8, 9, DayOfWeek::Saturday},      // last day of a leap year
      {2024, 3, 10, 15, 30, 0, 0, DayOfWeek::Sunday},
      {9999, 12, 31, 23, 59, 59, 999, DayOfWeek::Friday},
  };
  for (const auto& c : cases) {
    const DateTime d(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
    SCOPED_TRACE(d.ToString());
    // Going through the bare tick count means the fields compared below have to be computed from
    // ticks alone.
    const DateTime back = DateTime::FromTicks(d.Ticks());
    EXPECT_EQ(back.Year(), c.year);
    EXPECT_EQ(back.Month(), c.month);
    EXPECT_EQ(back.Day(), c.day);
    EXPECT_EQ(back.Hour(), c.hour);
    EXPECT_EQ(back.Minute(), c.minute);
    EXPECT_EQ(back.Second(), c.second);
    EXPECT_EQ(back.Millisecond(), c.millisecond);
    EXPECT_EQ(back.DayOfWeek(), c.dayOfWeek);
    EXPECT_EQ(back.Date(), DateTime(c.year, c.month, c.day));
  }
  // Every day of four centuries maps back to consecutive calendar dates.
  DateTime d(1899, 12, 31);
  // 400 years hold 400 * 365 + 97 = 146,097 days, so the walk ends on 2299-12-31.
  for (int i = 0; i < 146'097; ++i) {
    const DateTime next = d.AddDays(1);
    const bool sameMonth = next.Month() == d.Month();
    // ASSERT stops at the first wrong day, since each step builds on the one before.
    ASSERT_EQ(next.Day(), sameMonth ? d.Day() + 1 : 1) << next;
    // The modulo turns December into January: 12 % 12 + 1 = 1.
    ASSERT_EQ(next.Month(), sameMonth ? d.Month() : d.Month() % 12 + 1) << next;
    ASSERT_EQ(static_cast<int>(next.DayOfWeek()), (static_cast<int>(d.DayOfWeek()) + 1) % 7) << next;
    d = next;
  }
  EXPECT_EQ(d, DateTime(2299, 12, 31));
}

TEST(DateTimeTest, InvalidFieldsAreOutOfRange) {
  struct Fields {
    int year, month, day, hour, minute, second, millisecond;
  };
  // Each row breaks one field and keeps the others valid, so a throw can be put down to that
  // field. The day limit depends on month and year: 29 February fails in 2015 and 1900 but is
  // accepted in 2016 below.
  const Fields cases[] = {
      {0, 1, 1, 0, 0, 0, 0},      {10000, 1, 1, 0, 0, 0, 0}, {2015, 0, 1, 0, 0, 0, 0},
      {2015, 13, 1, 0, 0, 0, 0},  {2015, 1, 0, 0, 0, 0, 0},  {2015, 1, 32, 0, 0, 0, 0},
      {2015, 2, 29, 0, 0, 0, 0},  {1900, 2, 29, 0, 0, 0, 0}, {2015, 4, 31, 0, 0, 0, 0},
      {2015, 1, 1, 24, 0, 0, 0},  {2015, 1, 1, -1, 0, 0, 0}, {2015, 1, 1, 0, 60, 0, 0},
      {2015, 1, 1, 0, 0, 60, 0},  {2015, 1, 1, 0, 0, 0, 1000},
  };
  for (const auto& f : cases) {
    SCOPED_TRACE(testing::Message() << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":"
                                    << f.minute << ":" << f.second << "." << f.millisecond);
    EXPECT_THROW(DateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond), std::out_of_range);
  }
  EXPECT_NO_THROW(DateTime(2016, 2, 29));
  EXPECT_THROW(DateTime::FromTicks(-1), std::out_of_range);
  EXPECT_THROW(DateTime::FromTicks(DateTime::MaxTicks + 1), std::out_of_range);
}

TEST(DateTimeTest, ArithmeticCrossesBoundariesAndStopsAtTheRange) {
  EXPECT_EQ(DateTime(2015, 12, 31, 23, 59, 59).AddSeconds(1), DateTime(2016, 1, 1));
  EXPECT_EQ(DateTime(2016, 2, 28, 12, 0, 0).AddDays(1), DateTime(2016, 2, 29, 12, 0, 0));
  EXPECT_EQ(DateTime(2016, 3, 1).AddDays(-1), DateTime(2016, 2, 29));
  EXPECT_EQ(DateTime(2015, 1, 1).AddSeconds(-1), DateTime(2014, 12, 31, 23, 59, 59));
  EXPECT_EQ(DateTime(2015, 1, 1) + TimeSpan(TimeSpan::TicksPerDay), DateTime(2015, 1, 2));
  EXPECT_EQ(DateTime(2015, 1, 2) - TimeSpan(TimeSpan::TicksPerDay), DateTime(2015, 1, 1));

  const TimeSpan span = DateTime(2015, 1, 2, 0, 0, 1, 500) - DateTime(2015, 1, 1);
  // One day is 86,400,000 ms and the remaining 1.5 s add 1,500.
  EXPECT_EQ(span.Ticks(), 86'401'500 * TimeSpan::TicksPerMillisecond);
  EXPECT_DOUBLE_EQ(span.TotalSeconds(), 86401.5);
  EXPECT_DOUBLE_EQ(span.TotalMilliseconds(), 86'401'500.0);
  // Earlier minus later gives a negative span, here of one tick, 0.0001 ms.
  EXPECT_DOUBLE_EQ((DateTime(2015, 1, 1) - DateTime(2015, 1, 1).AddTicks(1)).TotalMilliseconds(), -0.0001);

  const DateTime last = DateTime::FromTicks(DateTime::MaxTicks);
  EXPECT_EQ(last.Year(), 9999);
  EXPECT_THROW(last.AddTicks(1), std::out_of_range);
  EXPECT_THROW(DateTime(9999, 12, 31).AddDays(1), std::out_of_range);
  EXPECT_THROW(DateTime(1, 1, 1).AddSeconds(-1), std::out_of_range);
  EXPECT_THROW(DateTime(1, 1, 1) - TimeSpan(1), std::out_of_range);
  // Counts whose tick product does not fit 64 bits are out of range too, not wrapped around.
  EXPECT_THROW(DateTime(2015, 1, 1).AddSeconds(INT64_MAX / 1000), std::out_of_range);
  EXPECT_THROW(DateTime(2015, 1, 1).AddDays(INT64_MIN / 2), std::out_of_range);
  // The count itself fits 64 bits, but its sum with MaxTicks does not.
  EXPECT_THROW(last.AddTicks(INT64_MAX), std::out_of_range);
}

TEST(ClockTest, LocalNowIsTheWallClockInTheLocalZone) {
  {
    // A POSIX TZ offset is what must be added to local time to reach UTC, so minus means east.
    ScopedTimeZone zone("XYZ-3");  // three hours east of UTC, no daylight saving
    const TimeSpan offset = Clock::LocalNow() - UtcNow();
    // The two clocks are read at slightly different moments, hence the tolerance.
    EXPECT_NEAR(offset.TotalSeconds(), 3 * 3600.0, 2.0);
  }
  {
    ScopedTimeZone zone("XYZ+5");  // five hours west
    const TimeSpan offset = Clock::LocalNow() - UtcNow();
    EXPECT_NEAR(offset.TotalSeconds(), -5 * 3600.0, 2.0);
  }
}

TEST(ClockTest, InstalledLocalNowIsFixedUntilTheGuardEnds) {
  const DateTime real = Clock::LocalNow();
  {
    ScopedLocalNow guard(DateTime(2020, 6, 1, 12, 0, 0));
    EXPECT_EQ(Clock::LocalNow(), DateTime(2020, 6, 1, 12, 0, 0));
    guard.Advance(TimeSpan::FromSeconds(90));
    EXPECT_EQ(Clock::LocalNow(), DateTime(2020, 6, 1, 12, 1, 30));
    {
      ScopedLocalNow inner(DateTime(2030, 1, 1));
      EXPECT_EQ(Clock::LocalNow(), DateTime(2030, 1, 1));
    }
    // The inner guard's end brings back the outer time as advanced, not the time the outer guard
    // began with.
    EXPECT_EQ(Clock::LocalNow(), DateTime(2020, 6, 1, 12, 1, 30));
  }
  EXPECT_NEAR((Clock::LocalNow() - real).TotalSeconds(), 0.0, 5.0);
}

TEST(DeviceClockTest, FollowsTheMonotonicClockNotChangesOfTheDeviceTime) {
  const DateTime before = DeviceClock::Now();
  // It started from the wall clock.
  EXPECT_NEAR((before - Clock::LocalNow()).TotalSeconds(), 0.0, 5.0);
  {
    // The user sets the device time a year ahead (or the zone changes): the device clock
    // does not jump.
    ScopedLocalNow changedDeviceTime(Clock::LocalNow().AddDays(365));
    ScopedTimeZone zone("XYZ-11");
    const auto steadyStart = std::chrono::steady_clock::now();
    // Spins on the steady clock so that at least 20 ms pass after `before` was read.
    while (std::chrono::steady_clock::now() - steadyStart < std::chrono::milliseconds(20)) {
    }
    const TimeSpan moved = DeviceClock::Now() - before;
    EXPECT_GE(moved.TotalMilliseconds(), 20.0);
    // A jump with the device time would show as about 31,536,000 s.
    EXPECT_LT(moved.TotalSeconds(), 5.0);
  }
}

TEST(DeviceClockTest, InstalledDeviceClockIsSetByTheTest) {
  const DateTime real = DeviceClock::Now();
  {
    ScopedDeviceClock clock(DateTime(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(DeviceClock::Now(), DateTime(2021, 3, 4, 5, 6, 7));
    clock.Advance(TimeSpan::FromSeconds(4));
    EXPECT_EQ(DeviceClock::Now(), DateTime(2021, 3, 4, 5, 6, 11));
    // The local clock is a different clock.
    ScopedLocalNow local(DateTime(2000, 1, 1));
    // Fixing the local clock must leave the installed device time, 7 s + 4 s = 11 s, untouched.
    EXPECT_EQ(DeviceClock::Now(), DateTime(2021, 3, 4, 5, 6, 11));
  }
  EXPECT_NEAR((DeviceClock::Now() - real).TotalSeconds(), 0.0, 5.0);
}
