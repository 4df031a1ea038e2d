/*
 * Emulates an analog input module that answers commands. Make fixes, per model, the bytes per
 * value, the values per read command and the number of read commands. Answer returns the model for
 * the identify command, and for each read command its slice of the counts given to SetCounts,
 * counting each read. Silence leaves a command unanswered. A mutex guards the counts, the silenced
 * set and the read count, so setters and Answer may run on different threads.
 */
#include "tests/support/AnalogModule.h"

namespace testsupport {
namespace {
constexpr int kCmdRead = 2;
}  // namespace

std::shared_ptr<AnalogModule> AnalogModule::Make(const std::string& model) {
  AnalogModule* m = nullptr;
  if (model == "Rp6a" || model == "Rp8a") m = new AnalogModule(model, 3, 3, 1);
  else if (model == "Rp8j") m = new AnalogModule(model, 3, 3, 2);
  else if (model == "Rp8h") m = new AnalogModule(model, 2, 8, 2);
  // An unknown model leaves m null, so the pointer comes back empty.
  return std::shared_ptr<AnalogModule>(m);
}

AnalogModule::AnalogModule(std::string model, int valueBytes, int perCommand, int commands)
    : model_(std::move(model)), valueBytes_(valueBytes), perCommand_(perCommand), commands_(commands) {}

void AnalogModule::SetCounts(std::vector<uint32_t> counts) {
  std::lock_guard<std::mutex> lock(mutex_);
  counts_ = std::move(counts);
}

void AnalogModule::Silence(int cmd, bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (silent) silent_.insert(cmd);
  else silent_.erase(cmd);
}

int AnalogModule::Reads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reads_;
}

std::optional<std::string> AnalogModule::Answer(int cmd, const std::string&) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (silent_.count(cmd) != 0) return std::nullopt;
  if (cmd == kCmdIdentify) return model_;
  const int part = cmd - kCmdRead;
  // Commands outside the read range get an empty answer, not silence.
  if (part < 0 || part >= commands_) return std::string();
  ++reads_;
  std::string payload;
  for (int i = 0; i < perCommand_; ++i) {
    // Rp8h at command 3: part 1, eight per command, so indices 8 to 15; counts not set read as 0.
    const size_t index = static_cast<size_t>(part * perCommand_ + i);
    const uint32_t value = index < counts_.size() ? counts_[index] : 0;
    // Least significant byte first.
    for (int b = 0; b < valueBytes_; ++b) payload += static_cast<char>((value >> (8 * b)) & 0xFF);
  }
  return payload;
}

}  // namespace testsupport
