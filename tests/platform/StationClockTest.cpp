#include <gtest/gtest.h>

#include <climits>

#include "platform/StationClock.h"

using namespace platform;

TEST(StationClock, SettingStartsTheTimeAtItsOriginAndRunsItAtItsRate) {
  const auto clock = TStationClock::Parse("14.03.2024 09:20:00 900 1700000000.5");
  ASSERT_TRUE(clock);
  EXPECT_TRUE(clock->Scaled());
  const TDateTime start = EncodeDateTime(2024, 3, 14, 9, 20, 0);
  EXPECT_DOUBLE_EQ(clock->At(1700000000.5), start);
  // Four real seconds are an hour; before the origin the time runs back.
  EXPECT_DOUBLE_EQ(clock->At(1700000004.5), start + 1.0 / 24);
  EXPECT_DOUBLE_EQ(clock->At(1699999996.5), start - 1.0 / 24);
  // The poll period of a minute and the engine's second, as real timer intervals.
  EXPECT_EQ(clock->RealMs(60000), 67);
  EXPECT_EQ(clock->RealMs(100), 1);
  // A very slow clock gives the longest interval a timer holds, never a
  // short one that wrapped round.
  for (const char* slow : {"14.03.2024 09:20:00 1e-7 0", "14.03.2024 09:20:00 1e-300 0"}) {
    const auto crawling = TStationClock::Parse(slow);
    ASSERT_TRUE(crawling) << slow;
    EXPECT_EQ(crawling->RealMs(5000), INT_MAX) << slow;
    EXPECT_EQ(crawling->RealMs(1000), INT_MAX) << slow;
  }
  // Its own text gives the same clock.
  const auto again = TStationClock::Parse(clock->Setting());
  ASSERT_TRUE(again) << clock->Setting();
  EXPECT_DOUBLE_EQ(again->At(1700000123.25), clock->At(1700000123.25));
}

TEST(StationClock, TextsThatAreNotASetting) {
  for (const char* text : {"", "14.03.2024 09:20:00 900", "14.03.2024 09:20:00 0 1700000000",
                           "14.03.2024 09:20:00 -2 1700000000", "31.02.2024 09:20:00 900 1700000000",
                           "14.03.2024 24:00:00 900 1700000000", "14.03.2024 09:20:00 900 1700000000 x",
                           "2024-03-14 09:20:00 900 1700000000", "14.03.2024 09:20:00 fast 1700000000"})
    EXPECT_FALSE(TStationClock::Parse(text)) << text;
}

TEST(StationClock, WithoutASettingTheMachinesClockAndItsPeriods) {
  const TStationClock machine;
  EXPECT_FALSE(machine.Scaled());
  const double now = UnixNow();
  EXPECT_NEAR(machine.At(now), FromTimeT(static_cast<std::time_t>(now)), 1.0 / 86400);
  EXPECT_EQ(machine.RealMs(170), 170);
  // This test program runs without QEN_CLOCK.
  EXPECT_FALSE(StationClock().Scaled());
  EXPECT_NEAR(Now(), machine.Now(), 1.0 / 86400);
}
