#pragma once
// The FLASH cells of a module for the module emulator: a wrapper around any
// module plug-in that answers the cell frames (command 7 with a payload) from
// 4096 cells of its own, as the modules do, and passes everything else
// (identification is command 7 without a payload) to the module it wraps.
//   write  [high 4 bits of the cell, low 8 bits, value]  answered empty
//   read   [16 + high 4 bits, low 8 bits]                answered [value]
// Cells start erased ($FF).
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/ModuleEmulator.h"

namespace testsupport {

class FlashModule final : public EmulatedModule {
 public:
  static constexpr int kCells = 4096;

  explicit FlashModule(std::shared_ptr<EmulatedModule> module) : module_(std::move(module)) { cells_.fill(0xFF); }

  uint8_t Status() const override { return module_->Status(); }
  std::optional<std::string> Answer(int cmd, const std::string& payload) override;

  // `count` cells from `first`, and cells set as a device on the bench would.
  std::string Cells(int first, int count) const;
  void SetCells(int first, const std::string& bytes);
  // Cell frames received.
  int Writes() const;
  int Reads() const;
  // Cell reads that get no reply, as from a module whose FLASH fails.
  void SilenceReads(bool silent = true);

 private:
  std::shared_ptr<EmulatedModule> module_;
  mutable std::mutex mutex_;
  std::array<uint8_t, kCells> cells_{};
  int writes_ = 0;
  int reads_ = 0;
  bool silentReads_ = false;
};

}  // namespace testsupport
