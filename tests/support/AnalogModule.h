#pragma once
// Analog-input modules for the module emulator (Rp6a, Rp8a, Rp8j, Rp8h):
// a module identifies itself by its model code and answers its read
// commands with the counts it was given: three 24-bit counts to command 2
// (Rp6a, Rp8a); counts 1..3 to command 2 and 4..6 to command 3 (Rp8j);
// sixteen 16-bit channel codes, eight to command 2 and eight to command 3
// (Rp8h). Counts are sent low byte first; missing ones are 0.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ModuleEmulator.h"

namespace testsupport {

class AnalogModule : public EmulatedModule {
 public:
  // Null for a code that is not an analog-input model.
  static std::shared_ptr<AnalogModule> Make(const std::string& model);

  void SetCounts(std::vector<uint32_t> counts);
  // A command that gets no reply, as from a module that stopped answering.
  void Silence(int cmd, bool silent = true);
  // Read commands answered so far.
  int Reads() const;

  std::optional<std::string> Answer(int cmd, const std::string& payload) override;

 private:
  AnalogModule(std::string model, int valueBytes, int perCommand, int commands);

  std::string model_;
  int valueBytes_;
  int perCommand_;
  int commands_;
  mutable std::mutex mutex_;
  std::vector<uint32_t> counts_;
  std::set<int> silent_;
  int reads_ = 0;
};

}  // namespace testsupport
