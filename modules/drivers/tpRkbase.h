#pragma once
// What every counter module has, whatever its family: two input states K1
// and K2, two switched outputs and two relays the driver keeps the wanted
// states of, the quartz of its time base, and the frequency arithmetic of a
// pulse counter read against that time base.
//
// Module operations return the link's reply result (0 or more) on success
// and -1 without any exchange when the module is not online or its link is
// missing or closed, and -1 when the reply fails or is shorter than what the
// operation reads (a short reply would leave earlier bytes of the link's
// buffer in the values). Nothing is stored on a -1. Multi-byte values travel
// low byte first.
#include <cstdint>
#include <string>

#include "modules/drivers/tpRxxx.h"

class TtpRkbase : public TtpRxxx {
 public:
  // The frequency of a channel that has no earlier reading to compare with.
  static constexpr double kNoFrequency = -1;

  // Status 0, then kHz kept within 1000..32000 (TickPeriod = 4000 / kHz),
  // else status 9.
  void SetQuartz(double kHz);
  // Status 0, then 0 or 1 kept, else status 9.
  void SetOut1(int32_t Value) { SetFlag(Out1, Value); }
  void SetOut2(int32_t Value) { SetFlag(Out2, Value); }
  void SetRele1(int32_t Value) { SetFlag(Rele1, Value); }
  void SetRele2(int32_t Value) { SetFlag(Rele2, Value); }

  int32_t GetOut1() const { return Out1; }
  int32_t GetOut2() const { return Out2; }
  int32_t GetRele1() const { return Rele1; }
  int32_t GetRele2() const { return Rele2; }
  int32_t GetK1() const { return K1 ? 1 : 0; }
  int32_t GetK2() const { return K2 ? 1 : 0; }
  double GetQuartz() const { return Quartz; }
  // One time-base tick in microseconds.
  double GetTickPeriod() const { return TickPeriod; }
  // The quartz in kHz as measured from a 1000 Hz or 100 Hz reference on an
  // input; 0 when the last frequency read lay outside both bands.
  double GetQuartzEstimate() const { return QuartzEstimate; }

  // Command 2: the four status bytes.
  int32_t ReadStatusBytes(uint8_t& B0, uint8_t& B1, uint8_t& B2, uint8_t& B3);
  // K1 := bit 6 and K2 := bit 5 of the second status byte.
  int32_t ReadInputs();
  // Command 1 with the four bytes.
  int32_t WriteBytes(uint8_t B0, uint8_t B1, uint8_t B2, uint8_t B3);
  // $FF, $FF, the OUT byte and the relay byte: the outputs' bits are set for
  // "on", the relays' for "off" ($3F + $40 for the first, + $80 for the
  // second).
  int32_t WriteOutputs();

 protected:
  TtpRkbase(double quartz, uint8_t outputs, uint8_t relays);

  // One counter channel: its last two counter readings and its frequency.
  struct TCounterChannel {
    int32_t Pulses = 0;
    int32_t TimeCount = 0;
    double Frequency = 0;
    bool Counted = false;  // a read has given the counters
  };
  // Command `cmd` reads the channel's pulse counter and time-base counter;
  // the frequency comes from their change since the last read (wrapping
  // 32-bit differences), and the quartz estimate from this channel. The
  // first read has no earlier one: the counters run since the module
  // started and its time base passes its top every 2^32 ticks (under 40
  // minutes), so they give no frequency (kNoFrequency, which the answer
  // mapping replaces by its own pulses over their interval).
  int32_t ReadCounters(int32_t cmd, TCounterChannel& channel);

  // One exchange: command `cmd` with `count` payload bytes and a reply of at
  // least `need` bytes, whose payload `reply` then points to.
  int32_t Exchange(int32_t cmd, const uint8_t* payload, int32_t count, int32_t need, const uint8_t** reply = nullptr);

  static uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
  }

 private:
  void SetFlag(uint8_t& flag, int32_t value);

  bool K1 = false;
  bool K2 = false;
  uint8_t Out1;
  uint8_t Out2;
  uint8_t Rele1;
  uint8_t Rele2;
  double Quartz;
  double TickPeriod;
  double QuartzEstimate = 0;
};

// The number forms of counter lines: "$" (or `mark`) and eight upper-case
// hexadecimal digits of the 32-bit pattern.
std::string Hex8(int32_t value, char mark = '$');
// 0 or 1 as its digit.
inline std::string FlagDigit(int32_t value) { return value != 0 ? "1" : "0"; }
