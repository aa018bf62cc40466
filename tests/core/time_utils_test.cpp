// SPDX-License-Identifier: MIT
#include "core/utils/time_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/clock.h"

using Engine::DateTime;
using Engine::DayOfWeek;
using Engine::ScopedLocalNow;
using Korvane::Core::Runtime::Utils::TimeUtils;

namespace {

// A fixed "now" (Sunday 10 March 2024, 12:00:00.750 local time) and no server correction, so
// nothing depends on the real date or the machine's zone.
class TimeUtilsTest : public ::testing::Test {
 protected:
  // The 750 ms make it visible whether a function keeps the fraction or cuts it off.
  static constexpr DateTime Now{2024, 3, 10, 12, 0, 0, 750};
  // Whole seconds from 2015-01-01 to Now: 3356 days and 12 hours.
  static constexpr std::int64_t NowSeconds = 3356LL * 86400 + 12 * 3600;

  // The correction is static state of TimeUtils and outlives a test, so it is cleared on both
  // sides.
  void SetUp() override { ClearServerCorrection(); }
  void TearDown() override { ClearServerCorrection(); }
  void ClearServerCorrection() {
    // The clock has to be set first. Setup measures the correction against the device time at that
    // moment, so giving it the same second yields 0; in the opposite order the difference to the
    // old clock would remain.
    clock.Set(Now);
    TimeUtils::Setup(static_cast<std::int32_t>(NowSeconds));
  }

  // TearDown runs before this member is destroyed, so the clock is still under the test's control
  // when the correction is cleared.
  ScopedLocalNow clock{Now};
};

}  // namespace

TEST_F(TimeUtilsTest, ConvertsBetweenDateTimesAndEpochSeconds) {
  struct Case {
    DateTime time;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {DateTime(2015, 1, 1), 0},
      {DateTime(2015, 1, 2), 86400},
      {DateTime(2015, 1, 1, 0, 0, 1, 999), 1},            // truncated, not rounded
      {DateTime(2014, 12, 31, 23, 59, 59, 500), 0},       // -0.5 s truncates toward zero
      {DateTime(2014, 12, 31, 23, 59, 58, 500), -1},
      {DateTime(2014, 12, 31), -86400},
      {Now, NowSeconds},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, as all rows share the same expectations.
    SCOPED_TRACE(c.time.ToString());
    EXPECT_EQ(TimeUtils::ConvertToTimeInSecondLong(c.time), c.seconds);
    // Before the epoch the unsigned result is the two's complement of the negative count.
    EXPECT_EQ(TimeUtils::ConvertToTimeInSecond(c.time), static_cast<std::uint64_t>(c.seconds));
  }
  // One second before the epoch counts as -1, which is 2^64 - 1 when read as unsigned.
  EXPECT_EQ(TimeUtils::ConvertToTimeInSecond(DateTime(2014, 12, 31, 23, 59, 59)), UINT64_MAX);

  EXPECT_EQ(TimeUtils::ConvertToDateTime(86400), DateTime(2015, 1, 2));
  EXPECT_EQ(TimeUtils::ConvertToDateTime(-1), DateTime(2014, 12, 31, 23, 59, 59));
  // The 32-bit extremes are computed in 64 bits and stay exact.
  EXPECT_EQ(TimeUtils::ConvertToTimeInSecondLong(TimeUtils::ConvertToDateTime(INT32_MAX)), INT32_MAX);
  EXPECT_EQ(TimeUtils::ConvertToTimeInSecondLong(TimeUtils::ConvertToDateTime(INT32_MIN)), INT32_MIN);
  // Ten billion seconds, about 317 years, do not fit in 32 bits, so this exercises the 64-bit
  // version alone.
  EXPECT_EQ(TimeUtils::ConvertToDateTimeLong(10'000'000'000LL), DateTime(2015, 1, 1).AddSeconds(10'000'000'000LL));
  EXPECT_EQ(TimeUtils::ConvertToDateTimeLong(-NowSeconds), DateTime(2005, 10, 23, 12, 0, 0));
}

TEST_F(TimeUtilsTest, ConversionsBeyondTheDateRangeFail) {
  // About 7984 years after 2015 is past 9999; before year 1 likewise.
  EXPECT_THROW(TimeUtils::ConvertToDateTimeLong(252'000'000'000LL), std::out_of_range);
  // 64 billion seconds are about 2028 years, more than the 2014 that lie between year 1 and the
  // epoch.
  EXPECT_THROW(TimeUtils::ConvertToDateTimeLong(-64'000'000'000LL), std::out_of_range);
  // So large that the tick count itself would overflow.
  EXPECT_THROW(TimeUtils::ConvertToDateTimeLong(INT64_MAX), std::out_of_range);
  EXPECT_THROW(TimeUtils::ConvertToDateTimeLong(INT64_MIN), std::out_of_range);
}

TEST_F(TimeUtilsTest, CurrentTimeFollowsTheDeviceClockAndTheServerCorrection) {
  EXPECT_EQ(TimeUtils::GetCurrentTimeInSecond(), NowSeconds);
  EXPECT_EQ(TimeUtils::GetCurrentTimeInMilisecond(), NowSeconds * 1000 + 750);
  EXPECT_EQ(TimeUtils::GetCurrentDateTime(), Now);

  // The server is 100 s ahead, so the correction is +100 s. It is made of whole seconds: the 750
  // ms of the device clock still show in the millisecond value.
  TimeUtils::Setup(static_cast<std::int32_t>(NowSeconds + 100));
  EXPECT_EQ(TimeUtils::GetCurrentTimeInSecond(), NowSeconds + 100);
  EXPECT_EQ(TimeUtils::GetCurrentTimeInMilisecond(), (NowSeconds + 100) * 1000 + 750);
  EXPECT_EQ(TimeUtils::GetCurrentDateTime(), Now.AddSeconds(100));

  // "Now" is read again on every call: the correction stays, the device time moves on.
  clock.Advance(Engine::TimeSpan::FromSeconds(5));
  EXPECT_EQ(TimeUtils::GetCurrentTimeInSecond(), NowSeconds + 105);

  // A server behind the device gives a negative correction.
  TimeUtils::Setup(static_cast<std::int32_t>(NowSeconds + 5 - 3600));
  EXPECT_EQ(TimeUtils::GetCurrentDateTime(), Now.AddSeconds(5 - 3600));
  EXPECT_EQ(TimeUtils::GetCurrentTimeInMilisecond(), (NowSeconds + 5 - 3600) * 1000 + 750);
}

TEST_F(TimeUtilsTest, MidnightsUseTheCorrectedDay) {
  // Now is noon, so the 12 hours are dropped and 3356 whole days remain.
  EXPECT_EQ(TimeUtils::GetTodayMidnightTimeInSecond(), static_cast<std::uint64_t>(3356LL * 86400));
  EXPECT_EQ(TimeUtils::GetMidnightTimeOfDate(DateTime(2015, 1, 2, 23, 59, 59, 999)), 86400u);
  // 08:00 on the day before the epoch is -57600 s. Midnight has to go back to -86400; cutting the
  // count toward zero in whole days would give 0, the wrong day.
  EXPECT_EQ(TimeUtils::GetMidnightTimeOfDate(DateTime(2014, 12, 31, 8, 0, 0)),
            static_cast<std::uint64_t>(-86400LL));

  // 100 s before the device's midnight, a server 200 s ahead is already on the next day.
  clock.Set(DateTime(2024, 3, 10, 23, 58, 20));
  TimeUtils::Setup(static_cast<std::int32_t>(TimeUtils::ConvertToTimeInSecondLong(DateTime(2024, 3, 11, 0, 1, 40))));
  // The day is taken after the correction is applied: 11 March is day 3357, while the device is
  // still on day 3356.
  EXPECT_EQ(TimeUtils::GetTodayMidnightTimeInSecond(), static_cast<std::uint64_t>(3357LL * 86400));
}

TEST_F(TimeUtilsTest, FormatsAndConstants) {
  EXPECT_EQ(TimeUtils::GetDateTimeFormat(), "dd/MMM/yyyy HH:mm:ss");
  EXPECT_EQ(TimeUtils::secondsPerDay, 86400);
  EXPECT_EQ(TimeUtils::secondsPerHour, 3600);
  EXPECT_EQ(TimeUtils::secondsPerMinute, 60);
  EXPECT_EQ(TimeUtils::secondPerWeek, 604800);
}

TEST_F(TimeUtilsTest, NextDayOfWeekIsOneToSevenDaysLater) {
  const DateTime wednesday(2024, 3, 13, 9, 15, 0);
  const DateTime saturday(2024, 3, 16, 22, 0, 0);
  struct Case {
    DateTime from;
    DayOfWeek target;
    DateTime expected;
  };
  // The time of day is kept and the result is never the starting day. From Wednesday, Friday is 2
  // days on and Monday 5, while Wednesday itself is a full 7.
  const Case cases[] = {
      {wednesday, DayOfWeek::Wednesday, DateTime(2024, 3, 20, 9, 15, 0)},
      {wednesday, DayOfWeek::Friday, DateTime(2024, 3, 15, 9, 15, 0)},
      {wednesday, DayOfWeek::Monday, DateTime(2024, 3, 18, 9, 15, 0)},
      {saturday, DayOfWeek::Sunday, DateTime(2024, 3, 17, 22, 0, 0)},
      {saturday, DayOfWeek::Saturday, DateTime(2024, 3, 23, 22, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << static_cast<int>(c.target));
    EXPECT_EQ(TimeUtils::NextDayOfWeek(c.from, c.target), c.expected);
  }
}

TEST_F(TimeUtilsTest, WeekDaysCountTheWeekFromMonday) {
  const DateTime sunday(2024, 3, 10, 15, 30, 0);    // closes the week of Monday 4 March
  const DateTime thursday(2024, 3, 14, 8, 0, 0);    // in the week of Monday 11 March
  struct Case {
    const char* what;
    DateTime actual;
    DateTime expected;
  };
  // The rows fit the Monday of the week plus the target's number less one, with Sunday as 0. For
  // Sunday 10 March the Monday is 4 March, so Saturday gives 4 + 5 = 9 March and Sunday gives 3
  // March, the day before that Monday. Next and previous move this result by 7 days. The calls run
  // while the table is built, before the loop.
  const Case cases[] = {
      {"this Monday of a Sunday", TimeUtils::GetThisWeekDay(sunday, DayOfWeek::Monday), DateTime(2024, 3, 4, 15, 30, 0)},
      {"this Sunday of a Sunday", TimeUtils::GetThisWeekDay(sunday, DayOfWeek::Sunday), DateTime(2024, 3, 3, 15, 30, 0)},
      {"this Saturday of a Sunday", TimeUtils::GetThisWeekDay(sunday, DayOfWeek::Saturday), DateTime(2024, 3, 9, 15, 30, 0)},
      {"this Monday of a Thursday", TimeUtils::GetThisWeekDay(thursday, DayOfWeek::Monday), DateTime(2024, 3, 11, 8, 0, 0)},
      {"this Friday of a Thursday", TimeUtils::GetThisWeekDay(thursday, DayOfWeek::Friday), DateTime(2024, 3, 15, 8, 0, 0)},
      {"next Monday of a Thursday", TimeUtils::GetNextWeekDay(thursday, DayOfWeek::Monday), DateTime(2024, 3, 18, 8, 0, 0)},
      {"next Monday of a Sunday", TimeUtils::GetNextWeekDay(sunday, DayOfWeek::Monday), DateTime(2024, 3, 11, 15, 30, 0)},
      {"previous Friday of a Thursday", TimeUtils::GetPreviousWeekDay(thursday, DayOfWeek::Friday), DateTime(2024, 3, 8, 8, 0, 0)},
      {"previous Monday of a Sunday", TimeUtils::GetPreviousWeekDay(sunday, DayOfWeek::Monday), DateTime(2024, 2, 26, 15, 30, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST_F(TimeUtilsTest, StartOfWeekIsTheLatestStartDayAtMidnight) {
  struct Case {
    DateTime dt;
    DayOfWeek start;
    DateTime expected;
  };
  // Steps back 0 to 6 days and drops the time of day. Sunday 10 March with a Monday start goes
  // back 6 days to 4 March; a day that is itself the start day stays.
  const Case cases[] = {
      {DateTime(2024, 3, 10, 15, 30, 0), DayOfWeek::Monday, DateTime(2024, 3, 4)},   // Sunday
      {DateTime(2024, 3, 11, 8, 0, 0), DayOfWeek::Monday, DateTime(2024, 3, 11)},    // Monday itself
      {DateTime(2024, 3, 10, 15, 30, 0), DayOfWeek::Sunday, DateTime(2024, 3, 10)},
      {DateTime(2024, 3, 1, 0, 0, 1), DayOfWeek::Saturday, DateTime(2024, 2, 24)},   // across a leap February
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt.ToString());
    EXPECT_EQ(TimeUtils::StartOfWeek(c.dt, c.start), c.expected);
  }
}

TEST_F(TimeUtilsTest, DayOfWeekNames) {
  // The position in the array is the day number, with Sunday as 0.
  const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int day = 0; day < 7; ++day) EXPECT_EQ(TimeUtils::GetDayOfWeekName(day), names[day]);
  // Numbers outside 0 to 6 get no name and must not throw; 7 and -1 are the nearest misses.
  for (int day : {7, -1, 100, INT32_MIN}) EXPECT_EQ(TimeUtils::GetDayOfWeekName(day), "") << day;
}

TEST_F(TimeUtilsTest, FormatTimeShowsAtMostTwoUnitsWithTheirSeparators) {
  // The text shows the largest non-zero unit and at most one more; zero units are skipped, so 3605
  // s gives hours and seconds. For 3725 s, which is 1 h 2 min 5 s, the seconds are dropped. Days
  // and hours bring a colon and minutes a space even when nothing follows, as in the row for 60.
  // Negative input counts as zero.
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // Run in order through the one shared builder: no text may carry over into the next.
  const Case cases[] = {
      {0, "0s"},
      {-5, "0s"},
      {INT64_MIN, "0s"},
      {45, "45s"},
      {60, "1m "},
      {125, "2m 5s"},
      {3600, "1h:"},
      {3605, "1h:5s"},
      {3725, "1h:2m"},
      {3599, "59m 59s"},
      {86400, "1d:"},
      {86405, "1d:5s"},
      {86520, "1d:2m"},
      {93784, "1d:2h"},
      {1, "1s"},
      {10 * 86400 + 59, "10d:59s"},
      {INT64_MAX, "106751991167300d:15h"},
  };
  // The order of the rows matters: short texts follow longer ones, so leftovers in the builder
  // would show up in the next row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(TimeUtils::FormatTime(c.seconds), c.text);
  }
}
