/*
 * Emulates a counter module's replies. Answer takes a command number and payload and returns the
 * reply bytes, or nothing for a silenced command. The test-side setters and getters change and
 * read the same state under the one mutex_. A channel read returns its counters and then adds its
 * steps. Command 5 goes to the event replies on Rk2a and to the divider and memory-block replies
 * on the other models. Output and divider writes are recorded in order for the test to inspect,
 * and multi-byte values are written low byte first by Put.
 */
#include "tests/support/CounterModule.h"

namespace testsupport {
namespace {

constexpr int kCmdWrite = 1;
constexpr int kCmdStatus = 2;
constexpr int kCmdChannel1 = 3;
constexpr int kCmdChannel2 = 4;
constexpr int kCmdMemory = 5;
constexpr int kCmdEms = 6;
// Bytes of one memory-block write, after the sub-command byte.
constexpr size_t kMemWrite = 16;

// Appends the low `bytes` bytes of value, least significant first: Put(s, 0x01020304, 2) appends
// 0x04 and then 0x03.
void Put(std::string& out, uint32_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out += static_cast<char>((value >> (8 * b)) & 0xFF);
}

// Takes one of the two four-bit digits packed in a byte: 0x37 gives 3 for the high half and 7 for
// the low.
int Digit(uint8_t packed, bool high) { return high ? packed >> 4 : packed & 0x0F; }

}  // namespace

std::shared_ptr<CounterModule> CounterModule::Make(const std::string& model) {
  // Rk2j gets 18-byte memory blocks; the other four counter models get 16.
  if (model == "Rk2j") return std::shared_ptr<CounterModule>(new CounterModule(model, 18));
  if (model == "Rk2a" || model == "Rk2f" || model == "Rk2h" || model == "Rk2m")
    return std::shared_ptr<CounterModule>(new CounterModule(model, 16));
  return nullptr;
}

CounterModule::CounterModule(std::string model, size_t memBytes) : model_(std::move(model)), memBytes_(memBytes) {
  // Both blocks start as memBytes_ zero bytes, so a read before any write returns that full
  // length.
  for (std::string& block : memory_) block.assign(memBytes_, '\0');
}

void CounterModule::SetCounts(int channel, uint32_t pulses, uint32_t time, uint32_t pulseStep, uint32_t timeStep) {
  std::lock_guard<std::mutex> lock(mutex_);
  // channel must be 1 or 2; it indexes channels_ from zero. SetCounts also replaces the steps,
  // which default to zero.
  channels_[static_cast<size_t>(channel - 1)] = {pulses, time, pulseStep, timeStep};
}

std::pair<uint32_t, uint32_t> CounterModule::Counts(int channel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const TChannel& c = channels_[static_cast<size_t>(channel - 1)];
  return {c.Pulses, c.Time};
}

void CounterModule::SetInputs(bool k1, bool k2) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Bits 6 and 5, which Answer puts in the second status byte; for example, k1 alone gives 0x40.
  inputs_ = static_cast<uint8_t>((k1 ? 0x40 : 0) | (k2 ? 0x20 : 0));
}

void CounterModule::SetEms(uint32_t ems1, uint32_t ems2) {
  std::lock_guard<std::mutex> lock(mutex_);
  ems_[0] = ems1;
  ems_[1] = ems2;
}

void CounterModule::SetEvents(uint8_t status, uint32_t timeA, uint32_t timeB, std::array<uint16_t, 4> captures,
                              uint32_t pulseCount) {
  std::lock_guard<std::mutex> lock(mutex_);
  eventStatus_ = status;
  eventTimes_[0] = timeA;
  eventTimes_[1] = timeB;
  captures_ = captures;
  pulseCount_ = pulseCount;
}

void CounterModule::SetMemory(int block, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string& b = memory_[static_cast<size_t>(block - 1)];
  b = bytes;
  // Shorter input is padded with zero bytes, and longer input is cut to the model's block size.
  b.resize(memBytes_, '\0');
}

std::string CounterModule::Memory(int block) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_[static_cast<size_t>(block - 1)];
}

std::vector<std::string> CounterModule::OutputWrites() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return outputWrites_;
}

std::vector<std::string> CounterModule::DividerWrites() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dividerWrites_;
}

int CounterModule::Restarts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return restarts_;
}

// Each divider takes four bytes: bytes 0 and 1 hold the whole part, high byte first, and bytes 2
// and 3 hold four packed decimal digits of the fraction; the sum is doubled. For example, 00 64 25
// 00 gives 2 * (100 + 0.2500) = 200.5. A payload too short for the second divider leaves it at 0.
std::pair<double, double> CounterModule::Dividers(const std::string& payload) {
  double d[2] = {};
  for (size_t k = 0; k < 2 && payload.size() >= 4 * k + 4; ++k) {
    const auto* p = reinterpret_cast<const uint8_t*>(payload.data() + 4 * k);
    const int fraction = Digit(p[2], true) * 1000 + Digit(p[2], false) * 100 + Digit(p[3], true) * 10 +
                         Digit(p[3], false);
    d[k] = 2 * ((p[0] << 8 | p[1]) + fraction / 10000.0);
  }
  return {d[0], d[1]};
}

void CounterModule::Silence(int cmd, int sub, bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The key (cmd, -1) silences every sub-command of cmd; Answer checks that key and the exact one.
  if (silent) silent_.insert({cmd, sub});
  else silent_.erase({cmd, sub});
}

std::optional<std::string> CounterModule::Answer(int cmd, const std::string& payload) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only command 5 with a payload has a sub-command, its first byte; every other command gets -1,
  // so only a whole-command silence can apply to it.
  const int sub = cmd == kCmdMemory && !payload.empty() ? static_cast<uint8_t>(payload[0]) : -1;
  if (silent_.count({cmd, -1}) != 0 || (sub >= 0 && silent_.count({cmd, sub}) != 0)) return std::nullopt;
  std::string reply;
  switch (cmd) {
    case kCmdIdentify:
      return model_;
    case kCmdWrite:
      outputWrites_.push_back(payload);
      return reply;
    case kCmdStatus:
      return std::string{'\0', static_cast<char>(inputs_), '\0', '\0'};
    case kCmdChannel1:
    case kCmdChannel2: {
      // Command 3 maps to index 0 and command 4 to index 1. The reply holds the values from before
      // the step, so a read reports what Counts showed: pulses 100 with step 5 reads 100 and then
      // 105.
      TChannel& c = channels_[static_cast<size_t>(cmd - kCmdChannel1)];
      Put(reply, c.Pulses, 4);
      Put(reply, c.Time, 4);
      c.Pulses += c.PulseStep;
      c.Time += c.TimeStep;
      return reply;
    }
    case kCmdMemory:
      // mutex_ is already held here, so the two helpers change the state without locking it again.
      return model_ == "Rk2a" ? EventAnswer(static_cast<uint8_t>(sub)) : MemoryAnswer(payload);
    case kCmdEms:
      Put(reply, ems_[0], 4);
      Put(reply, ems_[1], 4);
      return reply;
    default:
      // Unknown commands get an empty reply, not silence.
      return reply;
  }
}

// Sub-command 0 counts a restart and gets an empty reply, as unknown sub-commands do; sub-command
// 3 sends the four captures as two bytes each, eight in all.
std::optional<std::string> CounterModule::EventAnswer(uint8_t sub) {
  std::string reply;
  switch (sub) {
    case 0:
      ++restarts_;
      break;
    case 1:
      reply += static_cast<char>(eventStatus_);
      break;
    case 2:
      Put(reply, eventTimes_[0], 4);
      Put(reply, eventTimes_[1], 4);
      break;
    case 3:
      for (uint16_t c : captures_) Put(reply, c, 2);
      break;
    case 4:
      Put(reply, pulseCount_, 4);
      break;
    default:
      break;
  }
  return reply;
}

std::optional<std::string> CounterModule::MemoryAnswer(const std::string& payload) {
  // An empty payload counts as sub-command 0, which gets an empty reply below.
  const auto sub = static_cast<uint8_t>(payload.empty() ? 0 : payload[0]);
  // Any eight-byte payload is a divider write, whatever its first byte, because it is checked
  // before the block sub-commands.
  if (payload.size() == 8) {
    dividerWrites_.push_back(payload);
    return std::string();
  }
  if (sub != 5 && sub != 6) return std::string();
  // Sub-command 5 selects block 1 (index 0), and 6 selects block 2.
  std::string& block = memory_[sub - 5u];
  if (payload.size() == 1 + kMemWrite) {
    // A write covers only the first 16 bytes; on Rk2j the last two of the 18 keep their old
    // values.
    block.replace(0, kMemWrite, payload.substr(1));
    return std::string();
  }
  // Any other length reads the whole block, memBytes_ bytes long.
  return block;
}

}  // namespace testsupport
