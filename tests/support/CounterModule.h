#pragma once
// Counter modules for the module emulator (Rk2a, Rk2f, Rk2h, Rk2j, Rk2m): a
// module identifies itself by its model code and answers as the counter
// drivers expect:
//   1          output and relay bytes (recorded)
//   2          four status bytes; K1 is bit 6, K2 bit 5 of the second
//   3 (and 4)  pulse counter and time-base counter of channel 1 (and 2),
//              eight bytes; each read then adds the channel's steps, so a
//              steady input of pulseStep pulses per timeStep ticks shows
//   5          Rk2a: sub-command 0 restart, 1 event status byte, 2 event
//              times, 3 four captures, 4 pulse count;
//              the others: eight bytes of dividers (recorded), or [5|6]
//              with 16 bytes to write memory block 1|2, or [5|6] alone to
//              read it (16 bytes, Rk2j 18)
//   6          the two ЭМС counters
// Values travel low byte first.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ModuleEmulator.h"

namespace testsupport {

class CounterModule : public EmulatedModule {
 public:
  // Null for a code that is not a counter model.
  static std::shared_ptr<CounterModule> Make(const std::string& model);

  // Channel 1 or 2: the counters, and what each read adds to them.
  void SetCounts(int channel, uint32_t pulses, uint32_t time, uint32_t pulseStep = 0, uint32_t timeStep = 0);
  // The counters the next read of the channel reports.
  std::pair<uint32_t, uint32_t> Counts(int channel) const;
  void SetInputs(bool k1, bool k2);
  void SetEms(uint32_t ems1, uint32_t ems2);
  // Rk2a: the event state.
  void SetEvents(uint8_t status, uint32_t timeA, uint32_t timeB, std::array<uint16_t, 4> captures,
                 uint32_t pulseCount);
  void SetMemory(int block, const std::string& bytes);
  std::string Memory(int block) const;

  // Payloads of command 1 (outputs and relays) and of the divider writes, in
  // order; the restarts of Rk2a.
  std::vector<std::string> OutputWrites() const;
  std::vector<std::string> DividerWrites() const;
  int Restarts() const;
  // The dividers a divider payload stands for.
  static std::pair<double, double> Dividers(const std::string& payload);

  // A command (with sub-command `sub` of command 5, -1 any) that gets no
  // reply, as from a module that stopped answering.
  void Silence(int cmd, int sub = -1, bool silent = true);

  std::optional<std::string> Answer(int cmd, const std::string& payload) override;

 private:
  CounterModule(std::string model, size_t memBytes);
  std::optional<std::string> EventAnswer(uint8_t sub);
  std::optional<std::string> MemoryAnswer(const std::string& payload);

  struct TChannel {
    uint32_t Pulses = 0, Time = 0, PulseStep = 0, TimeStep = 0;
  };

  std::string model_;
  size_t memBytes_;
  mutable std::mutex mutex_;
  std::array<TChannel, 2> channels_{};
  uint8_t inputs_ = 0;
  uint32_t ems_[2] = {};
  uint8_t eventStatus_ = 0;
  uint32_t eventTimes_[2] = {};
  std::array<uint16_t, 4> captures_{};
  uint32_t pulseCount_ = 0;
  std::array<std::string, 2> memory_;
  std::vector<std::string> outputWrites_;
  std::vector<std::string> dividerWrites_;
  int restarts_ = 0;
  std::set<std::pair<int, int>> silent_;
};

}  // namespace testsupport
