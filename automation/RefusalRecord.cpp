#include "automation/RefusalRecord.h"

namespace platform {

std::optional<std::string> RefusalRecord::Note(const std::string& client, int kind, const std::string& line,
                                               Clock::time_point now) {
  const auto [it, fresh] = windows_.try_emplace({client, kind});
  Window& window = it->second;
  if (fresh || (now >= window.ends && window.count == 0)) {
    window = Window{now + kWindow, 0, {}};
    return line;
  }
  // Counted until the minute's line, even when that is late.
  ++window.count;
  window.last = line;
  return std::nullopt;
}

std::vector<std::string> RefusalRecord::Due(Clock::time_point now) {
  std::vector<std::string> lines;
  for (auto it = windows_.begin(); it != windows_.end();) {
    Window& window = it->second;
    if (now < window.ends) {
      ++it;
    } else if (window.count == 0) {
      it = windows_.erase(it);
    } else {
      lines.push_back(Counted(window.last, window.count));
      window = Window{now + kWindow, 0, {}};
      ++it;
    }
  }
  return lines;
}

std::optional<RefusalRecord::Clock::time_point> RefusalRecord::NextDue() const {
  std::optional<Clock::time_point> next;
  // Windows without a count fall due too, to be let go of.
  for (const auto& [key, window] : windows_)
    if (!next || window.ends < *next) next = window.ends;
  return next;
}

std::string RefusalRecord::Counted(const std::string& line, int count) {
  return line + " (повторов: " + std::to_string(count) + ")";
}

}  // namespace platform
