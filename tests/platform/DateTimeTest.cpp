#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "platform/DateTime.h"

using namespace platform;

TEST(DateTime, EncodeKnownDates) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDate(2026, 12, 14), 46370.0);
  EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0), 0.5);
  EXPECT_DOUBLE_EQ(EncodeDateTime(2000, 1, 1, 6, 0, 0), 36526.25);
}

TEST(DateTime, RoundTripOfTheSevenFields) {
  const struct { int y, mo, d, h, mi, s, ms; } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0},     {2000, 1, 1, 0, 0, 0, 0},     {2000, 2, 29, 23, 59, 59, 999},
      {2026, 3, 29, 3, 30, 0, 0},     // after the spring daylight-saving change in Europe
      {2026, 10, 25, 2, 30, 0, 500},  // the hour that repeats in autumn
      {2100, 12, 31, 12, 0, 1, 1},
  };
  for (const auto& c : cases) {
    const TDateTime dt = EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    const DecodedDateTime d = DecodeDateTime(dt);
    EXPECT_EQ(d.year, c.y);
    EXPECT_EQ(d.month, c.mo);
    EXPECT_EQ(d.day, c.d);
    EXPECT_EQ(d.hour, c.h);
    EXPECT_EQ(d.minute, c.mi);
    EXPECT_EQ(d.second, c.s);
    EXPECT_EQ(d.msec, c.ms);
  }
}

TEST(DateTime, TimeThatRoundsToMidnightIsTheNextDay) {
  const DecodedDateTime d = DecodeDateTime(EncodeDate(2026, 12, 31) + 0.9999999999);
  EXPECT_EQ(d.year, 2027);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.hour, 0);
}

// A stamp from a damaged file decodes without undefined arithmetic, at the
// nearest end of the dates kept.
TEST(DateTime, ValuesBeyondTheDatesKeptDecodeAtTheirEnds) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {std::nan(""), "30.12.1899 00:00:00"},  {1e300, "31.12.9999 23:59:59"},
      {-1e300, "01.01.0001 00:00:00"},        {std::numeric_limits<double>::infinity(), "31.12.9999 23:59:59"},
      {kEndDateTime, "31.12.9999 23:59:59"},  {kMinDateTime, "01.01.0001 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", c.v), c.text) << c.v;
}

TEST(DateTime, Formats) {
  const TDateTime dt = EncodeDateTime(2026, 3, 7, 9, 5, 4);
  EXPECT_EQ(FormatDate(dt), "07.03.2026");
  EXPECT_EQ(FormatTime(dt), "09:05:04");
  EXPECT_EQ(FormatHourMinute(dt), "09:05");
  EXPECT_EQ(FormatShortDate(dt), "07.03.26");
  EXPECT_EQ(FormatMonthDay(dt), "0307");
  EXPECT_EQ(FormatDateTime("yyyy\"-\"m-d h:n:s.zzz", dt), "2026-3-7 9:5:4.000");
}

// The fixed formats, written digit by digit, say what their token formats
// say, over the whole span of dates and the values beyond it.
TEST(DateTime, FixedFormatsMatchTheirTokens) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> span(kMinDateTime - 10, kEndDateTime + 10);
  std::vector<TDateTime> values = {std::nan(""), 1e300, -1e300, kEndDateTime, kMinDateTime, -0.5, 0, 1 - 1e-9};
  for (int i = 0; i < 20000; ++i) values.push_back(span(rng));
  for (const TDateTime dt : values) {
    ASSERT_EQ(FormatDate(dt), FormatDateTime("dd.mm.yyyy", dt)) << dt;
    ASSERT_EQ(FormatTime(dt), FormatDateTime("hh:nn:ss", dt)) << dt;
    ASSERT_EQ(FormatHourMinute(dt), FormatDateTime("hh:nn", dt)) << dt;
    ASSERT_EQ(FormatShortDate(dt), FormatDateTime("dd.mm.yy", dt)) << dt;
    ASSERT_EQ(FormatMonthDay(dt), FormatDateTime("mmdd", dt)) << dt;
  }
}

TEST(DateTime, LocalClockAcrossDaylightSaving) {
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  // 29.03.2026 01:30 is before the change (CET), 03:30 after it (CEST): one real hour apart.
  const TDateTime before = EncodeDateTime(2026, 3, 29, 1, 30, 0);
  const TDateTime after = EncodeDateTime(2026, 3, 29, 3, 30, 0);
  EXPECT_EQ(ToTimeT(after) - ToTimeT(before), 3600);
  EXPECT_DOUBLE_EQ(FromTimeT(ToTimeT(after)), after);
  EXPECT_DOUBLE_EQ(FromTimeT(ToTimeT(before)), before);
}

TEST(DateTime, DayOfWeekAndMonthLengths) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2);  // Monday
  EXPECT_EQ(DayOfWeek(0), 7);                          // 30.12.1899 was a Saturday
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_FALSE(IsValidDate(2026, 2, 29));
}
