#include "tests/support/AutoClient.h"

#include <chrono>

#include "tests/support/Programs.h"

namespace testsupport {
namespace {

constexpr std::string_view kEvent = "event ";

}  // namespace

AutoClient::AutoClient(const platform::AutomationClass& cls)
    : process_({AutoClientPath(), std::string(cls.library), std::string(cls.className)}) {}

std::optional<std::string> AutoClient::NextLine(std::chrono::milliseconds wait) {
  if (!pump_) return process_.ReadLine(wait);
  for (const auto until = std::chrono::steady_clock::now() + wait; std::chrono::steady_clock::now() < until;) {
    if (std::optional<std::string> line = process_.ReadLine(std::chrono::milliseconds(5))) return line;
    pump_();
  }
  return std::nullopt;
}

std::string AutoClient::Call(const std::string& command, std::chrono::milliseconds wait) {
  process_.WriteLine(command);
  for (;;) {
    const std::optional<std::string> line = NextLine(wait);
    if (!line) return "timeout";
    if (!line->starts_with(kEvent)) return *line;
    events_.push_back(std::stoi(line->substr(kEvent.size())));
  }
}

std::optional<int> AutoClient::NextEvent() {
  while (events_.empty()) {
    const std::optional<std::string> line = NextLine();
    if (!line) return std::nullopt;
    if (line->starts_with(kEvent)) events_.push_back(std::stoi(line->substr(kEvent.size())));
  }
  const int code = events_.front();
  events_.pop_front();
  return code;
}

bool AutoClient::Settle() {
  for (int trip = 0; trip < 2; ++trip)
    if (Call("wait-owned") != "owned") return false;
  return true;
}

bool AutoClient::Quiet() { return Settle() && events_.empty(); }

void AutoClient::Forget() {
  Settle();
  events_.clear();
}

std::unique_ptr<ChildProcess> StartServing(const std::string& program, const platform::AutomationClass& cls,
                                           std::vector<std::string> switches) {
  switches.insert(switches.begin(), program);
  auto server = std::make_unique<ChildProcess>(switches);
  AutoClient(cls).Call("wait-owned");
  return server;
}

}  // namespace testsupport
