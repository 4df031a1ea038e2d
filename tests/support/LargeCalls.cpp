/*
 * Builds the large-call shapes, times one client's calls while another client sends, starts a
 * server with the sanitizer's free quarantine off, and reads process memory sizes from /proc.
 */
#include "tests/support/LargeCalls.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace testsupport {

std::vector<LargeCall> LargeCalls(const std::string& text, const std::string& refusal) {
  const std::string bytes = std::to_string(kLargeCallBytes);
  const std::string limits = "error org.freedesktop.DBus.Error.LimitsExceeded ";
  // The three shapes refused by their size share this prefix; only the text command is refused
  // with the caller's line.
  const std::string bySize = limits + "Вызов отклонён: больше 1048576 байт (";
  return {
      {"a text command", "set-padded " + bytes + " " + text, limits + refusal},
      {"CreateObject with a string", "send-large " + bytes + " create", bySize},
      {"a method the object lacks", "send-large " + bytes + " unknown", bySize},
      {"a text command of bytes", "send-large " + bytes + " bytes", bySize},
  };
}

WhileSending TimeCallsWhileSending(AutoClient& timer, const std::string& call, const std::string& reply,
                                   AutoClient& sender, const std::string& command) {
  WhileSending result;
  sender.Process().WriteLine(command);
  std::optional<std::string> answer;
  std::chrono::steady_clock::duration longest{};
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
       !(answer = sender.Process().ReadLine(std::chrono::milliseconds(0))) && std::chrono::steady_clock::now() < until;) {
    const auto asked = std::chrono::steady_clock::now();
    const std::string got = timer.Call(call);
    longest = std::max(longest, std::chrono::steady_clock::now() - asked);
    // Only the first differing reply is kept.
    if (got != reply && result.wrongReply.empty()) result.wrongReply = got;
  }
  result.longest = std::chrono::duration_cast<std::chrono::milliseconds>(longest);
  result.answer = answer.value_or("none");
  return result;
}

std::unique_ptr<ChildProcess> StartServingFreeingAtOnce(const std::string& program, const platform::AutomationClass& cls) {
  const char* const options = std::getenv("ASAN_OPTIONS");
  const std::string kept = options != nullptr ? options : "";
  ::setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
  auto copy = StartServing(program, cls);
  if (options != nullptr)
    ::setenv("ASAN_OPTIONS", kept.c_str(), 1);
  else
    ::unsetenv("ASAN_OPTIONS");
  return copy;
}

double MemoryMiB(pid_t pid, std::string_view key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key)) return std::stod(line.substr(key.size())) / 1024;
  return 0;
}

}  // namespace testsupport
