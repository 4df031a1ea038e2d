#pragma once
// The analog-input family: modules that answer a read command with raw ADC
// counts. Its readouts store the counts; the models (and the temperature
// family built on it) turn them into values. Per-channel divisors and
// offsets serve the models that scale their channels from the configuration.
//
// Every readout takes the module's channel, Link and address and gives -1
// with Board 0, 1 when the module's link is not open (nothing is sent), -1
// when the exchange fails or the reply is shorter than the readout's payload
// (nothing is stored), else 0. Multi-byte values arrive low byte first.
#include <array>
#include <cstdint>

#include <string>

#include "modules/drivers/tpRxxx.h"

class TtpRpxx : public TtpRxxx {
 public:
  TtpRpxx();

  // Command 2: three 24-bit counts into Code[0], Code[1], Code[3].
  int32_t ReadCodes3(int32_t channel, int32_t link, int32_t address);
  // Command 2: Code[1..3]; command 3: Code[4..6].
  int32_t ReadCodesA(int32_t channel, int32_t link, int32_t address);
  int32_t ReadCodesB(int32_t channel, int32_t link, int32_t address);
  // Command 2: group number, reference count and eight 16-bit counts, the
  // first of them count 8.
  int32_t ReadGroup(int32_t channel, int32_t link, int32_t address);
  // Commands 2 then 3: sixteen 12-bit channel codes, eight per reply.
  int32_t ReadChannels(int32_t channel, int32_t link, int32_t address);

  int32_t GetCode0() const { return Code[0]; }
  int32_t GetCode1() const { return Code[1]; }
  int32_t GetCode2() const { return Code[2]; }
  int32_t GetCode3() const { return Code[3]; }
  int32_t GetCode4() const { return Code[4]; }
  int32_t GetCode5() const { return Code[5]; }
  int32_t GetCode6() const { return Code[6]; }
  int32_t GetCode(int32_t k) const { return k >= 1 && k <= 6 ? Code[static_cast<size_t>(k)] : 0; }
  int32_t GetChannelCode(int32_t k) const { return k >= 1 && k <= 16 ? ChannelCode[static_cast<size_t>(k)] : 0; }
  uint8_t GetGroupNo() const { return GroupNo; }
  uint16_t GetGroupRef() const { return GroupRef; }
  int32_t GetGroupCount(int32_t k) const { return k >= 1 && k <= 8 ? GroupCount[static_cast<size_t>(k)] : -1; }
  double GetDivisor(int32_t k) const { return k >= 1 && k <= 6 ? Divisor[static_cast<size_t>(k)] : 0; }
  double GetOffset(int32_t k) const { return k >= 1 && k <= 6 ? Offset[static_cast<size_t>(k)] : 0; }
  // Status 0 and x stored without a range check (k 1..6).
  void SetDivisor(int32_t k, double x);
  void SetOffset(int32_t k, double x);

 protected:
  using TReadout = int32_t (TtpRpxx::*)(int32_t channel, int32_t link, int32_t address);
  // A measurement's readout: false, with no exchange, when the module is not
  // online or has no board. Otherwise the module's link gets its channel and
  // address, the readout runs with them and sets status 0 or 5; `result` is
  // the readout's result (1: the link is closed).
  bool Readout(TReadout readout, int32_t& result);
  // The shunt estimate of a channel: U / 10 while its current lies strictly
  // between 8 and 12 mA, else 0.
  static double ShuntEstimate(double u, double i) { return i > 8 && i < 12 ? u / 10 : 0; }

 private:
  // One command without payload and its reply of at least `need` bytes:
  // the readout result, with the reply in *reply when it is 0.
  int32_t Exchange(int32_t channel, int32_t link, int32_t address, int32_t cmd, int32_t need, const uint8_t** reply);
  // Command `cmd`: three 24-bit counts into Code[first..first+2].
  int32_t ReadThreeCodes(int32_t channel, int32_t link, int32_t address, int32_t cmd, size_t first);

  std::array<double, 7> Divisor{};       // [1..6]
  std::array<double, 7> Offset{};        // [1..6]
  std::array<int32_t, 17> ChannelCode{}; // [1..16]
  std::array<int32_t, 7> Code{};         // [0..6]
  uint8_t GroupNo = 0;
  uint16_t GroupRef = 0;
  std::array<uint16_t, 9> GroupCount{};  // [1..8]
};

// Appends a shunt estimate to a line: `gap` and the value when it is 5 or
// more, else the model's placeholder.
void AddShunt(std::string& line, double r, const char* gap, const char* placeholder);
