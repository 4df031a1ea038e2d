#include "tests/support/OutputModules.h"

#include <cstdlib>

namespace testsupport {
namespace {

constexpr int kCmdWrite = 1;
constexpr int kCmdRead = 2;
constexpr int kCmdReadBack = 3;
constexpr int kCmdBackward = 4;

int At(const std::string& s, size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }
int Word(const std::string& s, size_t i) { return At(s, i) | At(s, i + 1) << 8; }
int Count24(const std::string& s, size_t i) { return Word(s, i) | At(s, i + 2) << 16; }

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v & 0xFF);
  return s;
}

// Four packed BCD digits; the nibble $D is the minus sign.
std::string DigitsOf(int high, int low) {
  std::string text;
  for (int nibble : {high >> 4, high & 15, low >> 4, low & 15})
    text += nibble == 0xD ? '-' : static_cast<char>('0' + nibble);
  return text;
}

}  // namespace

// ---- OutputModule -----------------------------------------------------------

std::shared_ptr<OutputModule> OutputModule::Make(const std::string& model) {
  if (model == "Rs2a") return std::make_shared<DiscreteModule>();
  if (model == "Rz2c") return std::make_shared<DisplayModule>();
  if (model == "Rw4j" || model == "Rw4a") return std::make_shared<SetterModule>(model);
  if (model == "Rw9a" || model == "Rw9h" || model == "Rw9m" || model == "Rw9n")
    return std::make_shared<GeneratorModule>(model);
  return nullptr;
}

uint8_t OutputModule::Status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

void OutputModule::SetStatus(uint8_t status) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = status;
}

void OutputModule::Silence(int cmd, bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (silent) silent_.insert(cmd);
  else silent_.erase(cmd);
}

std::vector<std::pair<int, std::string>> OutputModule::Frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

void OutputModule::ClearFrames() {
  std::lock_guard<std::mutex> lock(mutex_);
  frames_.clear();
}

std::optional<std::string> OutputModule::Answer(int cmd, const std::string& payload) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (silent_.count(cmd) != 0) return std::nullopt;
  if (cmd == kCmdIdentify) return model_;
  frames_.emplace_back(cmd, payload);
  return Serve(cmd, payload);
}

// ---- Rs2a ---------------------------------------------------------------------

std::array<uint8_t, 4> DiscreteModule::Ports() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ports_;
}

void DiscreteModule::SetPorts(const std::array<uint8_t, 4>& ports) {
  std::lock_guard<std::mutex> lock(mutex_);
  ports_ = ports;
}

std::string DiscreteModule::Serve(int cmd, const std::string& payload) {
  if (cmd == kCmdWrite && payload.size() == 4)
    for (size_t k = 0; k < 4; ++k) ports_[k] = static_cast<uint8_t>(payload[k]);
  if (cmd == kCmdRead) return std::string(ports_.begin(), ports_.end());
  return "";
}

// ---- Rz2c ---------------------------------------------------------------------

std::vector<std::string> DisplayModule::Digits(int lead) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = digits_.find(lead);
  return it == digits_.end() ? std::vector<std::string>{} : it->second;
}

std::string DisplayModule::Serve(int cmd, const std::string& payload) {
  if (cmd == kCmdRead && payload.size() == 17) {
    std::vector<std::string>& values = digits_[At(payload, 0)];
    values.clear();
    for (size_t k = 0; k < 8; ++k) values.push_back(DigitsOf(At(payload, 1 + 2 * k), At(payload, 2 + 2 * k)));
  }
  return "";
}

// ---- Rw4j, Rw4a -----------------------------------------------------------------

int SetterModule::ChannelValue(int channel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return channel >= 1 && channel <= 4 ? channels_[static_cast<size_t>(channel - 1)] : 0;
}

double SetterModule::ChannelMilliamps(int channel) const { return ChannelValue(channel) * 16 / (65535.0 / 25); }

int SetterModule::ModeCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return modeCode_;
}

int SetterModule::Code() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return code_;
}

double SetterModule::Output() const {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (modeCode_) {
    case 0: return code_ * 5000.0 / 65535;
    case 1: return 4 + code_ * 16.0 / 65535;
    case 2: return code_ * 20.0 / 65535;
    case 4: return 0;
    default: return code_ * 24.0 / 65535;
  }
}

int SetterModule::Resets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resets_;
}

std::string SetterModule::Serve(int cmd, const std::string& payload) {
  if (model_ == "Rw4j") {
    if (cmd == kCmdWrite && payload.size() == 2) {
      const int channel = At(payload, 0) >> 4;
      if (channel < 4) channels_[static_cast<size_t>(channel)] = (At(payload, 0) & 15) << 8 | At(payload, 1);
    } else if (cmd == 0 || cmd == 2) {
      channels_.fill(0);
      ++resets_;
    }
  } else if (cmd == kCmdWrite && payload.size() == 7) {
    modeCode_ = At(payload, 0);
    code_ = Word(payload, 1);
  }
  return "";
}

// ---- Generators --------------------------------------------------------------

GeneratorModule::Registers GeneratorModule::Programmed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return regs_;
}

void GeneratorModule::SetReadBack(int raw, int capture1, int capture2) {
  std::lock_guard<std::mutex> lock(mutex_);
  readBack_ = std::array<int, 3>{raw, capture1, capture2};
}

void GeneratorModule::SetSignedCount(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  signedCount_ = count;
}

std::string GeneratorModule::ReadBack() const {
  std::array<int, 3> r;
  if (readBack_) {
    r = *readBack_;
  } else {
    const long long counts = (static_cast<long long>(regs_.D) + 2) * 65536 + regs_.F;
    const int period = 65536 - regs_.Period1;
    r = {static_cast<int>(counts / period + 1), static_cast<int>(counts % period), regs_.Period1};
  }
  return Bytes({r[0], r[0] >> 8, r[0] >> 16, r[1], r[1] >> 8, r[2], r[2] >> 8});
}

std::string GeneratorModule::Serve(int cmd, const std::string& p) {
  if (cmd == kCmdReadBack) return ReadBack();
  const bool rw9h = model_ == "Rw9h";
  if ((model_ == "Rw9a" || rw9h) && (cmd == kCmdBackward || cmd == kCmdRead)) {
    // Rw9a: A, D, F; Rw9h: the period register, 400, A, D, F.
    const size_t at = rw9h ? 4 : 0;
    if (rw9h) regs_.Period1 = Word(p, 0);
    regs_.HalfPeriod = Word(p, at);
    regs_.D = Word(p, at + 2);
    regs_.F = Word(p, at + 4);
    regs_.Direction = cmd;
  } else if (model_ == "Rw9a" && cmd == kCmdWrite) {
    regs_.Period1 = Word(p, 0);
    regs_.Period2 = Word(p, 2);
  } else if (rw9h && cmd == kCmdWrite) {
    regs_.Setup = At(p, 0);
    switch (regs_.Setup) {
      case 1: regs_.Period1 = Word(p, 1); break;
      case 3: regs_.D = Word(p, 1), regs_.F = Word(p, 3); break;
      case 4: regs_.Period1 = Word(p, 1), regs_.Seconds = At(p, 3), regs_.PulseCount = Word(p, 4); break;
      case 5: {
        const int magnitude = std::abs(signedCount_) & 0x7FFFFF;
        const int sign = signedCount_ > 0 ? 0x80 : 0;
        return Bytes({0, magnitude, magnitude >> 8, (magnitude >> 16) | sign});
      }
      default: break;
    }
  } else if (cmd == kCmdWrite || cmd == kCmdRead) {
    // Rw9m and Rw9n: the output, then its times or divider; command 2 stops it.
    regs_.Output = At(p, 0);
    regs_.OutputOn = cmd == kCmdWrite;
    if (cmd == kCmdWrite && model_ == "Rw9m")
      for (size_t k = 0; k < 4; ++k) regs_.Times[k] = Count24(p, 1 + 3 * k);
    if (cmd == kCmdWrite && model_ == "Rw9n") regs_.Divider = Word(p, 1);
  }
  return "";
}

}  // namespace testsupport
