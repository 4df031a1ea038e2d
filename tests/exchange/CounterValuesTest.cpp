// The counter values of an Rk2h module from its answer lines, cycle after
// cycle: pulses, interval and frequency against the baseline, in each of the
// three baseline modes, and the Priem.bin block and memory words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "exchange/CounterValues.h"
#include "platform/DateTime.h"

namespace {

constexpr double kSecond = 1.0 / 86400;
const TDateTime kStart = 46000.5;  // a day in 2025, at noon

// An answer line of an Rk2h module (points as the separator): counts and
// edge times of both channels, the tick, the frequencies (-1: none) and the
// memory words.
struct TAnswer {
  uint32_t count1 = 0, edge1 = 0, count2 = 0, edge2 = 0;
  double tick = 50;
  double f1 = -1, f2 = -1;
  std::string mem1 = "????????????????", mem2 = "????????????????";

  std::string Line() const {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Rk2h 1 $%08X $%08X %.5f  $%08X $%08X 0 0  %.4f  0.00000       1    1     0 0 %.4f  $00000000  "
                  "$00000000 %s %s",
                  count1, edge1, tick, count2, edge2, f1, f2, mem1.c_str(), mem2.c_str());
    return text;
  }
};

// One record cycled through answers in one mode.
struct TCounter {
  explicit TCounter(int32_t mode) {
    cycle.PriemMode = mode;
    cycle.MaxGap = 2;
    cycle.CycleTime = kStart;
    record.Restore = mode == 1 || mode == 2;
  }
  bool Next(const TAnswer& answer, double seconds = 1) {
    cycle.CycleTime += seconds * kSecond;
    return UpdateCounters(record, answer.Line(), cycle);
  }
  const TRk2h::TChannel& Ch1() const { return record.Ch[0]; }

  TRk2h record;
  TCounterCycle cycle;
};

}  // namespace

// Without a kept baseline the first cycle counts from zero.
TEST(CounterValues, PulsesIntervalAndFrequency) {
  TCounter c(0);
  TAnswer a;
  a.count1 = 100, a.edge1 = 1000;
  ASSERT_TRUE(c.Next(a));
  EXPECT_EQ(c.Ch1().CyclePulses, 100);
  EXPECT_DOUBLE_EQ(c.Ch1().CycleInterval, 0.05);
  EXPECT_DOUBLE_EQ(c.Ch1().CycleFreq, 2000);
  a.count1 = 350, a.edge1 = 21000;
  ASSERT_TRUE(c.Next(a));
  EXPECT_EQ(c.Ch1().CyclePulses, 250);
  EXPECT_DOUBLE_EQ(c.Ch1().CycleInterval, 1.0);
  EXPECT_DOUBLE_EQ(c.Ch1().CycleFreq, 250) << "the module gave no frequency";
  a.count1 = 600, a.edge1 = 41000, a.f1 = 249.5;
  ASSERT_TRUE(c.Next(a));
  EXPECT_DOUBLE_EQ(c.Ch1().CycleFreq, 249.5) << "the module's own";
  // An interval of at most 10 ms has no frequency of its own.
  a.count1 = 610, a.edge1 = 41200, a.f1 = -1;
  ASSERT_TRUE(c.Next(a));
  EXPECT_EQ(c.Ch1().CycleFreq, 0);
  EXPECT_EQ(c.record.Ch[1].CyclePulses, 0) << "channel 2 stood still";
}

// Counters pass their top and go on: the 32-bit difference wraps. A jump of
// more than $FFFFFF pulses (a restart of the module) is bridged with the
// last frequency, to the nearest integer and a half to even.
TEST(CounterValues, WrapsAndJumps) {
  TCounter c(0);
  TAnswer a;
  a.count1 = 0xFFFFFFF0, a.edge1 = 0xFFFFFF00;
  c.Next(a);
  a.count1 = 0x10, a.edge1 = 0xFFFFFF00 + 20000;
  c.Next(a);
  EXPECT_EQ(c.Ch1().CyclePulses, 32);
  EXPECT_DOUBLE_EQ(c.Ch1().CycleInterval, 1.0);

  const struct {
    double frequency;
    double pulses;
  } jumps[] = {{500, 500}, {2.5, 2}, {3.5, 4}};
  for (const auto& j : jumps) {
    TCounter d(0);
    a = {};
    a.count1 = 4000000000u - 1000, a.edge1 = 0;
    d.Next(a);
    a.count1 = 4000000000u, a.edge1 = 20000, a.f1 = j.frequency;
    d.Next(a);
    EXPECT_EQ(d.Ch1().CyclePulses, 1000);
    a.count1 = 10, a.edge1 = 40000;
    d.Next(a);
    EXPECT_EQ(d.Ch1().CyclePulses, j.pulses) << j.frequency;
  }
}

// Both words $FFFFFFFF (or both $00000000) are the module's reset: the
// baseline moves to $FFFF0000 (or 0) and the channel gives no pulses.
TEST(CounterValues, ResetPatterns) {
  TCounter c(0);
  TAnswer a;
  a.count1 = 5000, a.edge1 = 7000;
  c.Next(a);
  a.count1 = 0xFFFFFFFF, a.edge1 = 0xFFFFFFFF;
  c.Next(a);
  EXPECT_TRUE(c.Ch1().ResetSeen);
  EXPECT_EQ(c.Ch1().CyclePulses, 0);
  EXPECT_EQ(static_cast<uint32_t>(c.Ch1().BaseCount), 0xFFFF0000u);
  a.count1 = 0xFFFF0010, a.edge1 = 0xFFFF0000 + 20000;
  c.Next(a);
  EXPECT_FALSE(c.Ch1().ResetSeen);
  EXPECT_EQ(c.Ch1().CyclePulses, 16);
  EXPECT_DOUBLE_EQ(c.Ch1().CycleInterval, 1.0);

  a.count1 = 0, a.edge1 = 0;
  c.Next(a);
  EXPECT_TRUE(c.Ch1().ResetSeen);
  EXPECT_EQ(c.Ch1().BaseCount, 0);
  a.count1 = 0, a.edge1 = 500;
  c.Next(a);
  EXPECT_FALSE(c.Ch1().ResetSeen) << "only both words together";
}

// An edge time that stands still three cycles in a row marks the channel:
// its next long interval holds the time the meter stood. The pulses all came
// since the last read, so the interval is the time since it, and F the
// pulses over it; where that time is not known (the clock was set back) the
// gap bounds it.
TEST(CounterValues, StuckEdgeTime) {
  const struct {
    const char* what;
    std::vector<uint32_t> edges;
    double seconds;  // from the last read to the one with the new edge
    double interval;
  } cases[] = {
      {"three unchanged in a row", {1000, 1000, 1000, 1000}, 1, 1},
      {"three unchanged, then a late read", {1000, 1000, 1000, 1000}, 5, 5},
      {"three unchanged, the clock set back", {1000, 1000, 1000, 1000}, -3600, 2},
      {"two, a change, two", {1000, 1000, 1000, 2000, 2000, 2000}, 1, 10},
  };
  for (const auto& k : cases) {
    TCounter c(0);
    TAnswer a;
    for (uint32_t edge : k.edges) {
      a.edge1 = edge;
      c.Next(a);
    }
    a.edge1 += 200000;  // 10 s
    a.count1 += 100;
    c.Next(a, k.seconds);
    // The station's clock is a date: its seconds are good to a microsecond.
    EXPECT_NEAR(c.Ch1().CycleInterval, k.interval, 1e-6) << k.what;
    EXPECT_NEAR(c.Ch1().CycleFreq, 100 / k.interval, 1e-4) << k.what;
    EXPECT_FALSE(c.Ch1().EdgeStuck) << k.what;
  }
}

// Reads further apart than the edge counter's round (2^32 ticks of 0.54239
// µs, some 39 minutes): the edge times have wrapped, so the interval is the
// time between the reads and the frequency the pulses over it, not the
// driver's, which came from the same edge times.
TEST(CounterValues, ReadsFurtherApartThanTheEdgeRound) {
  for (int32_t mode : {0, 1}) {
    TCounter c(mode);
    c.record.Restore = false;
    TAnswer a;
    a.tick = 0.54239;
    a.count1 = 100, a.edge1 = 1000;
    c.Next(a);
    a.count1 = 350, a.edge1 = 1000 + 1843692;  // 1 s
    c.Next(a);
    EXPECT_NEAR(c.Ch1().CycleInterval, 1, 1e-4) << mode;
    a.count1 += 100000, a.edge1 = 5, a.f1 = 634.7;
    c.Next(a, 9000);
    EXPECT_NEAR(c.Ch1().CycleInterval, 9000, 1e-4) << mode;
    EXPECT_NEAR(c.Ch1().CycleFreq, 100000 / 9000.0, 1e-6) << mode;
    EXPECT_EQ(c.Ch1().CyclePulses, 100000) << mode;
  }
}

// While the last values were not taken the baseline stays: the next cycle
// reports both intervals together.
TEST(CounterValues, ValuesNotTakenAccumulate) {
  TCounter c(0);
  TAnswer a;
  a.count1 = 100, a.edge1 = 1000;
  c.Next(a);
  c.cycle.NewData = true;
  a.count1 = 350, a.edge1 = 21000;
  c.Next(a);
  EXPECT_EQ(c.Ch1().CyclePulses, 250);
  c.cycle.NewData = false;
  a.count1 = 600, a.edge1 = 41000;
  c.Next(a);
  EXPECT_EQ(c.Ch1().CyclePulses, 500);
  EXPECT_DOUBLE_EQ(c.Ch1().CycleInterval, 2.0);
}

// Mode 1: the first cycle only takes the baseline; a baseline restored from
// Priem.bin gives the pulses of the stop at once, over an interval no longer
// than the time since the saved cycle and a gap.
TEST(CounterValues, BaselineInPriemBin) {
  TCounter fresh(1);
  TAnswer a;
  a.count1 = 5000, a.edge1 = 7000;
  ASSERT_TRUE(fresh.Next(a));
  EXPECT_EQ(fresh.Ch1().CyclePulses, 0);
  EXPECT_EQ(fresh.Ch1().BaseCount, 5000);
  EXPECT_EQ(fresh.Ch1().BaseTime, kStart + kSecond);

  TCounter restored(1);
  std::string block(kPriemBlock, '\0');
  TRk2h saved;
  saved.Ch[0].BaseCount = 1000;
  saved.Ch[0].BaseEdge = 1000;
  saved.Ch[0].BaseTime = saved.Ch[1].BaseTime = kStart;
  PutPriemBlock(saved, block, 0);
  ASSERT_TRUE(TakePriemBlock(block, restored.record));
  EXPECT_FALSE(restored.record.Restore);
  a.count1 = 6000, a.edge1 = 1000 + 100000000;  // 5000 s of edge time
  restored.Next(a, 10);
  EXPECT_EQ(restored.Ch1().CyclePulses, 5000);
  EXPECT_NEAR(restored.Ch1().CycleInterval, 10, 1e-6) << "the time since the saved cycle";
}

// Mode 2: memory words that are no baseline give no values and take the
// baseline from the answer; valid words restore the counts and the time.
TEST(CounterValues, BaselineInTheModuleMemory) {
  for (const char* words : {"Err7", "????????????????", "000003e800000000", ""}) {
    TCounter c(2);
    TAnswer a;
    a.count1 = 700, a.edge1 = 900, a.count2 = 5, a.edge2 = 6;
    a.mem1 = words;
    a.mem2 = "0000000000000000";
    EXPECT_FALSE(c.Next(a)) << words;
    EXPECT_EQ(c.Ch1().BaseCount, 700);
    EXPECT_EQ(c.Ch1().BaseEdge, 900);
    EXPECT_EQ(c.record.Ch[1].BaseEdge, 6);
    EXPECT_TRUE(HasBaseline(c.record)) << "a baseline to save into the memory";
    EXPECT_TRUE(c.record.Restore);
  }

  TCounter c(2);
  TAnswer a;
  a.count1 = 1500, a.edge1 = 40000, a.count2 = 30, a.edge2 = 20000;
  a.mem1 = "000003E80000000A";
  a.mem2 = MemTimeText(kStart - 4 * kSecond);
  ASSERT_TRUE(c.Next(a));
  EXPECT_FALSE(c.record.Restore);
  EXPECT_EQ(c.Ch1().CyclePulses, 500);
  EXPECT_NEAR(c.Ch1().CycleInterval, 5, 1e-6) << "the restoring interval is the time since the saved one";
  EXPECT_EQ(c.record.Ch[1].CyclePulses, 20);
  EXPECT_NEAR(c.record.Ch[1].CycleInterval, 1, 1e-9) << "channel 2 computed as usual";

  // A time in the memory that is not a number is no time.
  TCounter nan(2);
  a.mem2 = "FFFFFFFFFFFFFFFF";
  ASSERT_TRUE(nan.Next(a));
  EXPECT_EQ(nan.Ch1().CycleInterval, 0);
  EXPECT_EQ(nan.Ch1().BaseTime, kStart + kSecond);
}

TEST(CounterValues, PriemBlockAndMemoryWords) {
  TRk2h r;
  r.Ch[0].BaseCount = 0x01020304;
  r.Ch[1].BaseCount = -1;
  r.Ch[0].BaseEdge = 0x0A0B0C0D;
  r.Ch[1].BaseEdge = 7;
  r.Ch[0].BaseTime = 1.5;
  r.Ch[1].BaseTime = 2.0;
  std::string bytes(40, 'x');
  PutPriemBlock(r, bytes, 4);
  EXPECT_EQ(bytes.substr(0, 4), "xxxx");
  EXPECT_EQ(bytes.substr(4, 16), std::string("\x04\x03\x02\x01\xFF\xFF\xFF\xFF\x0D\x0C\x0B\x0A\x07\0\0\0", 16));
  EXPECT_EQ(bytes.substr(20, 16), std::string("\0\0\0\0\0\0\xF8\x3F\0\0\0\0\0\0\0\x40", 16));
  EXPECT_EQ(bytes.substr(36), "xxxx");

  TRk2h back;
  back.Restore = true;
  ASSERT_TRUE(TakePriemBlock(std::string_view(bytes).substr(4, kPriemBlock), back));
  EXPECT_EQ(back.Ch[1].BaseCount, -1);
  EXPECT_EQ(back.Ch[0].BaseEdge, 0x0A0B0C0D);
  EXPECT_EQ(back.Ch[1].BaseTime, 2.0);
  EXPECT_FALSE(back.Restore);

  // A block whose times are no dates holds no baseline.
  TRk2h none;
  none.Restore = true;
  EXPECT_FALSE(TakePriemBlock(std::string(kPriemBlock, '\0'), none));
  EXPECT_TRUE(none.Restore);

  EXPECT_EQ(MemCountsText(r), "01020304FFFFFFFF");
  EXPECT_EQ(MemTimeText(1.5), "000000000000F83F");
}
