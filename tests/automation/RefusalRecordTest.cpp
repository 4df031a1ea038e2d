// The record of refused calls: one line at once, then a count a minute per
// client and kind, on a clock the test sets.
#include "automation/RefusalRecord.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::RefusalRecord;
using namespace std::chrono_literals;

TEST(RefusalRecord, AClientsRefusalsOfAKindTakeOneLineAMinute) {
  RefusalRecord record;
  const RefusalRecord::Clock::time_point t0{};
  struct Step {
    std::chrono::milliseconds at;
    const char* client;
    int kind;
    const char* line;
    std::optional<std::string> recorded;  // what Note gives
  };
  const Step steps[] = {
      {0ms, ":1.5", 0, "a", "a"},
      {1ms, ":1.5", 0, "b", std::nullopt},
      {2ms, ":1.5", 0, "c", std::nullopt},
      // Another kind, another client: lines of their own.
      {3ms, ":1.5", 1, "big", "big"},
      {4ms, ":1.6", 0, "other", "other"},
  };
  for (const Step& s : steps) EXPECT_EQ(record.Note(s.client, s.kind, s.line, t0 + s.at), s.recorded) << s.line;
  EXPECT_EQ(record.NextDue(), t0 + RefusalRecord::kWindow);
  EXPECT_TRUE(record.Due(t0 + 59s).empty());
  // The minute over: the count of those after the first, with the last one's text.
  EXPECT_EQ(record.Due(t0 + 60s), std::vector<std::string>{"c (повторов: 2)"});
  // Counted on: one line a minute while they go on.
  EXPECT_EQ(record.Note(":1.5", 0, "d", t0 + 61s), std::nullopt);
  EXPECT_EQ(record.Due(t0 + 120s), std::vector<std::string>{"d (повторов: 1)"});
  // A quiet minute ends the count; the next refusal has its line at once.
  EXPECT_TRUE(record.Due(t0 + 181s).empty());
  EXPECT_EQ(record.Note(":1.5", 0, "e", t0 + 182s), "e");
}

TEST(RefusalRecord, NothingKeptOnceTheMinutesAreOver) {
  RefusalRecord record;
  const RefusalRecord::Clock::time_point t0{};
  EXPECT_EQ(record.NextDue(), std::nullopt);
  EXPECT_EQ(record.Note(":1.5", 0, "a", t0), "a");
  EXPECT_TRUE(record.Due(t0 + 60s).empty());
  EXPECT_EQ(record.NextDue(), std::nullopt);
}

}  // namespace
