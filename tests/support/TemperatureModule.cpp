/*
 * Emulated temperature modules keep six counts and optional Rp2c groups behind one mutex, so a
 * test thread can set them while the emulator answers commands. The setters turn resistances and
 * voltages into raw counts. Answer then packs counts 1..3 or 4..6 into the reply payload, or the
 * next Rp2c group in turn, and it counts every read command it answers.
 */
#include "tests/support/TemperatureModule.h"

#include <cmath>

namespace testsupport {
namespace {

constexpr int kCmdRead = 2;
constexpr int kCmdReadMore = 3;
constexpr const char* kModels[] = {"Rp2a", "Rp2c", "Rp2h", "Rp2j", "Rp2u", "Rp3a", "Rp3h", "Rp6h"};

void Put(std::string& payload, uint32_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) payload += static_cast<char>((value >> (8 * b)) & 0xFF);
}

// Rounds to the nearest whole count, so 1.1 · 1000000 gives 1100000.
uint32_t Count(double x) { return static_cast<uint32_t>(std::llround(x)); }

}  // namespace

std::shared_ptr<TemperatureModule> TemperatureModule::Make(const std::string& model) {
  for (const char* code : kModels)
    if (model == code) return std::shared_ptr<TemperatureModule>(new TemperatureModule(model));
  return nullptr;
}

void TemperatureModule::SetCounts(size_t first, std::vector<uint32_t> counts) {
  std::lock_guard<std::mutex> lock(mutex_);
  // `first` is 1-based, and counts that would fall past count 6 are dropped.
  for (size_t i = 0; i < counts.size() && first - 1 + i < counts_.size(); ++i) counts_[first - 1 + i] = counts[i];
}

void TemperatureModule::SetResistance(size_t reference, double rref, double r) {
  // With rref 100 ohm and r 138.5 ohm, the sensor count is 1385000.
  SetCounts(reference, {kReferenceCount, Count(r / rref * kReferenceCount)});
}

void TemperatureModule::SetVoltage(size_t k, double mv, double fullScale) {
  // 10 mV on an 80 mV full scale gives 2^24 / 8 = 2097152.
  SetCounts(k, {Count(mv / fullScale * 16777216.0)});
}

void TemperatureModule::SetGroups(std::vector<Group> groups) {
  std::lock_guard<std::mutex> lock(mutex_);
  groups_ = std::move(groups);
  // The rotation starts again with the first of the new groups.
  nextGroup_ = 0;
}

void TemperatureModule::Silence(int cmd, bool silent) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (silent) silent_.insert(cmd);
  else silent_.erase(cmd);
}

int TemperatureModule::Reads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reads_;
}

std::string TemperatureModule::GroupReply() {
  std::string payload;
  // This reply has the length of a group reply (1 + 2 + 8 · 2 = 19 bytes), all zero.
  if (groups_.empty()) return std::string(19, '\0');
  const Group& g = groups_[nextGroup_];
  nextGroup_ = (nextGroup_ + 1) % groups_.size();
  Put(payload, g.Number, 1);
  Put(payload, kGroupReferenceCount, 2);
  // The channels run from 8 down to 1, each against the group reference of 10000, so R 120 against
  // Rref 100 gives 12000.
  for (size_t c = 8; c >= 1; --c) Put(payload, Count(g.R[c - 1] / g.Rref * kGroupReferenceCount), 2);
  return payload;
}

std::optional<std::string> TemperatureModule::Answer(int cmd, const std::string&) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A silenced command gets no reply, and this is checked before identification, so a module can
  // be made silent even to identify.
  if (silent_.count(cmd) != 0) return std::nullopt;
  if (cmd == kCmdIdentify) return model_;
  // Any other command gets an empty reply rather than none.
  if (cmd != kCmdRead && cmd != kCmdReadMore) return std::string();
  ++reads_;
  if (cmd == kCmdRead && model_ == "Rp2c") return GroupReply();
  std::string payload;
  const size_t first = cmd == kCmdRead ? 0 : 3;
  for (size_t i = first; i < first + 3; ++i) Put(payload, counts_[i], 3);
  return payload;
}

}  // namespace testsupport
