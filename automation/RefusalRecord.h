#pragma once
// What the program records of the calls it refuses, so that a client that
// sends refused calls without end cannot push every other line out of the
// program's record. The first refusal of a kind from a client is recorded at
// once; the ones that follow within a minute are counted, and recorded as
// one line with their count when the minute is over. A client that goes on
// has one line a minute.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class RefusalRecord {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kWindow = std::chrono::minutes(1);

  // A refusal of the client's; the line to record now, if any.
  std::optional<std::string> Note(const std::string& client, int kind, const std::string& line, Clock::time_point now);
  // The count lines of the minutes over by `now`.
  std::vector<std::string> Due(Clock::time_point now);
  // When Due is next to be asked; nothing when no refusal is kept.
  std::optional<Clock::time_point> NextDue() const;

  // The line of `count` refusals after the one recorded, the last of them `line`.
  static std::string Counted(const std::string& line, int count);

 private:
  struct Window {
    Clock::time_point ends;
    int count = 0;  // refusals since the last line
    std::string last;
  };
  std::map<std::pair<std::string, int>, Window> windows_;
};

}  // namespace platform
