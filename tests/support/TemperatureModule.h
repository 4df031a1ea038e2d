#pragma once
// Temperature modules for the module emulator (Rp2a, Rp2c, Rp2h, Rp2j, Rp2u,
// Rp3a, Rp3h, Rp6h): a module identifies itself by its model code and
// answers command 2 with counts 1..3 and command 3 with counts 4..6, three
// 24-bit counts each, low byte first; Rp2c answers command 2 with a group
// reply instead (group number, 16-bit reference count, the eight 16-bit
// channel counts from channel 8 down to 1), one configured group after the
// other.
//
// Counts follow from what a module measures: a resistance against its
// reference resistor (the reference count 1000000 and the sensor count in
// proportion), a voltage against a full scale (the fraction of 2^24), or are
// given as they stand. For the thermocouple and voltage models count k is
// channel k; for the single RTD counts 1, 2 and 3 are the reference, the
// sensor and the third count; for the dual RTDs counts 1..3 are sensor 1
// and counts 4..6 sensor 2.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ModuleEmulator.h"

namespace testsupport {

class TemperatureModule : public EmulatedModule {
 public:
  static constexpr uint32_t kReferenceCount = 1000000;
  static constexpr uint16_t kGroupReferenceCount = 10000;

  // Null for a code that is not a temperature model.
  static std::shared_ptr<TemperatureModule> Make(const std::string& model);

  // Counts from `first` (1..6) on, as they stand.
  void SetCounts(size_t first, std::vector<uint32_t> counts);
  // Count `reference` the reference count, the next one the count of a
  // sensor of `r` ohm measured against `rref` ohm.
  void SetResistance(size_t reference, double rref, double r);
  // Count k of `mv` millivolts on a channel of `fullScale` millivolts.
  void SetVoltage(size_t k, double mv, double fullScale);
  // Rp2c: the groups answered in turn, each its number and the resistances
  // of channels 1..8 measured against `rref`.
  struct Group {
    uint8_t Number;
    double Rref;
    std::array<double, 8> R;
  };
  void SetGroups(std::vector<Group> groups);
  // A command that gets no reply, as from a module that stopped answering.
  void Silence(int cmd, bool silent = true);
  // Read commands answered so far.
  int Reads() const;

  std::optional<std::string> Answer(int cmd, const std::string& payload) override;

 private:
  explicit TemperatureModule(std::string model) : model_(std::move(model)) {}
  std::string GroupReply();

  std::string model_;
  mutable std::mutex mutex_;
  std::array<uint32_t, 6> counts_{};
  std::vector<Group> groups_;
  size_t nextGroup_ = 0;
  std::set<int> silent_;
  int reads_ = 0;
};

}  // namespace testsupport
