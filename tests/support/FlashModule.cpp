/*
 * Answers cell frames of command 7 from its own 4096-byte array, under a mutex that also guards
 * the counters, and hands every other frame, including command 7 without a payload, to the wrapped
 * module.
 */
#include "tests/support/FlashModule.h"

namespace testsupport {

namespace {
constexpr int kCellCommand = 7;
constexpr uint8_t kReadFlag = 16;
}  // namespace

std::optional<std::string> FlashModule::Answer(int cmd, const std::string& payload) {
  if (cmd != kCellCommand || payload.empty()) return module_->Answer(cmd, payload);
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(payload[i]); };
  std::lock_guard<std::mutex> lock(mutex_);
  // A write: [0x02, 0x10, 0x55] stores 0x55 in cell 0x210. The first byte is below 16 here, so the
  // index always stays within 0..0xFFF.
  if (payload.size() == 3 && byte(0) < kReadFlag) {
    ++writes_;
    cells_[static_cast<size_t>((byte(0) & 0x0F) << 8 | byte(1))] = byte(2);
    return std::string();
  }
  // A read needs a first byte from 16 to 31, and it is counted even when reads are silenced.
  if (payload.size() == 2 && (byte(0) & 0xF0) == kReadFlag) {
    ++reads_;
    if (silentReads_) return std::nullopt;
    return std::string(1, static_cast<char>(cells_[static_cast<size_t>((byte(0) & 0x0F) << 8 | byte(1))]));
  }
  // A cell frame of any other shape gets no reply.
  return std::nullopt;
}

std::string FlashModule::Cells(int first, int count) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::string(reinterpret_cast<const char*>(cells_.data()) + first, static_cast<size_t>(count));
}

void FlashModule::SetCells(int first, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < bytes.size(); ++i) cells_[static_cast<size_t>(first) + i] = static_cast<uint8_t>(bytes[i]);
}

int FlashModule::Writes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

int FlashModule::Reads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reads_;
}

void FlashModule::SilenceReads(bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  silentReads_ = silent;
}

}  // namespace testsupport
