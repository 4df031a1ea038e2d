#pragma once
// Output and discrete modules for the module emulator: each identifies
// itself by its model code, keeps the state its frames set, and records
// every frame but the identification (command and payload, in order).
//   Rs2a  four port bytes: command 1 writes them, command 2 reads them back
//         (SetPorts plays the contacts);
//   Rz2c  the indicator: command 2 with a leading byte and eight values of
//         four packed BCD digits each;
//   Rw4j  four 12-bit channel outputs: command 1 (channel, value), command 0
//         module reset and 2 converter reset (all outputs 0);
//   Rw4a  a mode code and a 16-bit code: command 1;
//   Rw9a, Rw9h, Rw9m, Rw9n  the generator registers of their frames, and the
//         read-back (command 3) of a finished pulse train; Rw9h answers its
//         mode-5 query (command 1 with 5) with a signed count.
// Replies carry the status byte (SetStatus: a module without the on-line
// bit) and can be silenced per command.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ModuleEmulator.h"

namespace testsupport {

class OutputModule : public EmulatedModule {
 public:
  // Null for a code that is not an output or discrete model.
  static std::shared_ptr<OutputModule> Make(const std::string& model);

  uint8_t Status() const override;
  void SetStatus(uint8_t status);
  // A command that gets no reply, as from a module that stopped answering.
  void Silence(int cmd, bool silent = true);
  // Frames received (identification excluded): command and payload.
  std::vector<std::pair<int, std::string>> Frames() const;
  void ClearFrames();

  std::optional<std::string> Answer(int cmd, const std::string& payload) final;

 protected:
  explicit OutputModule(std::string model) : model_(std::move(model)) {}
  // The reply payload to a command other than identification; called with
  // mutex_ held.
  virtual std::string Serve(int cmd, const std::string& payload) = 0;

  const std::string model_;
  mutable std::mutex mutex_;

 private:
  uint8_t status_ = kStatusOnLine;
  std::set<int> silent_;
  std::vector<std::pair<int, std::string>> frames_;
};

// Rs2a.
class DiscreteModule final : public OutputModule {
 public:
  DiscreteModule() : OutputModule("Rs2a") {}
  std::array<uint8_t, 4> Ports() const;
  void SetPorts(const std::array<uint8_t, 4>& ports);

 protected:
  std::string Serve(int cmd, const std::string& payload) override;

 private:
  std::array<uint8_t, 4> ports_{};
};

// Rz2c.
class DisplayModule final : public OutputModule {
 public:
  DisplayModule() : OutputModule("Rz2c") {}
  // The eight values last written with `lead`, each its four digits ("0123",
  // "----" for nibbles $D); empty when that lead was never written.
  std::vector<std::string> Digits(int lead) const;

 protected:
  std::string Serve(int cmd, const std::string& payload) override;

 private:
  std::map<int, std::vector<std::string>> digits_;
};

// Rw4j and Rw4a.
class SetterModule final : public OutputModule {
 public:
  explicit SetterModule(std::string model) : OutputModule(std::move(model)) {}
  // Rw4j: the 12-bit value of channel 1..4, and its current in mA.
  int ChannelValue(int channel) const;
  double ChannelMilliamps(int channel) const;
  // Rw4a: the mode code and code last written, and the output they give
  // (mV for mode code 0, mA otherwise; 0 after CLEAR).
  int ModeCode() const;
  int Code() const;
  double Output() const;
  int Resets() const;

 protected:
  std::string Serve(int cmd, const std::string& payload) override;

 private:
  std::array<int, 4> channels_{};
  int modeCode_ = -1;
  int code_ = 0;
  int resets_ = 0;
};

// Rw9a, Rw9h, Rw9m, Rw9n.
class GeneratorModule final : public OutputModule {
 public:
  // What the frames programmed, as the module holds it.
  struct Registers {
    int Period1 = 0, Period2 = 0;  // period registers (65536 - counts)
    int HalfPeriod = 0;            // A
    int D = 0, F = 0;              // the interval
    int Direction = 0;             // command of the last train: 4 backward, 2 forward
    int Setup = 0;                 // Rw9h: the first byte of the last command 1
    int Seconds = 0, PulseCount = 0;
    int Output = -1;               // Rw9m, Rw9n: the output 0..3 of the last frame
    bool OutputOn = false;
    std::array<int, 4> Times{};    // Rw9m: counts
    int Divider = 0;               // Rw9n: C
  };
  explicit GeneratorModule(std::string model) : OutputModule(std::move(model)) {}
  Registers Programmed() const;
  // The read-back of command 3: the raw count and the two capture words.
  // Unless set, a finished train: E = (D + 2) * 65536 + F counts of the
  // interval at P = 65536 - period register counts a period give E / P + 1,
  // E mod P and the period register.
  void SetReadBack(int raw, int capture1, int capture2);
  // Rw9h mode 5: the signed count its query answers.
  void SetSignedCount(int count);

 protected:
  std::string Serve(int cmd, const std::string& payload) override;

 private:
  std::string ReadBack() const;

  Registers regs_;
  std::optional<std::array<int, 3>> readBack_;
  int signedCount_ = 0;
};

}  // namespace testsupport
