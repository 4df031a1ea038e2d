#pragma once
// The frequency and interval generator families: modules that the station
// programs rather than measures.
//   TtpRwx9 (Rw9a) and TtpRwh9 (Rw9h): a pulse train of a set period for a
//     set interval, backward or forward, and the count of pulses delivered;
//     mode 2 switches and is not written to the module;
//   TtpRwm9 (Rw9m): four set times on a selected output;
//   TtpRwn9 (Rw9n): one set frequency on a selected output.
//
// Times are in microseconds, the quartz in kHz. The module counts at a
// quarter of the quartz, so one microsecond is b = quartz / 4000 counts. A
// 16-bit period register holds 65536 - n for n counts; after a write the
// period fields hold the time actually programmed.
//
// WriteTask gives 0 (done, or nothing to do), -1 (a mode outside the
// family's set), -2 (the exchange timed out or its reply was malformed) or
// kWriteRefused (a count the module cannot hold: status 9, nothing sent);
// ReadCount 0 or -2. A reply whose module-on-line bit is clear still counts
// as an answer. Nothing is sent to a module without a board, on a closed link
// or offline: the result is 0.
#include <array>
#include <cstdint>
#include <span>

#include "modules/drivers/tpRxxx.h"

namespace rw9 {
// The integer nearest to x, a tie to the even one; clamped to 32 bits.
int32_t Nearest(double x);
// x without its fraction; clamped to 32 bits.
int32_t Trunc(double x);
}  // namespace rw9

// What the four families share.
class TtpRw9 : public TtpRxxx {
 public:
  // Status 0; the quartz is kept when it is 1000 to 32000 kHz, else status 9.
  void SetQuartz(double kHz);
  double GetQuartz() const { return Quartz; }
  uint8_t GetMode() const { return Mode; }
  double GetInterval() const { return Interval; }
  double GetPeriod1() const { return Period1; }
  double GetPeriod2() const { return Period2; }
  double GetHalfPulse() const { return HalfPulse; }
  // Pulse count N of the last read-back, with its fraction.
  double GetCount() const { return N; }
  // The pulses of the switching mode's interval (Rw9h mode 5: the signed
  // count read back).
  double GetExpectedCount() const { return Expected; }
  // The interval kept by the switching mode.
  double GetIntervalSet() const { return IntervalKept; }
  double GetCapture1() const { return Capture1; }
  double GetCapture2() const { return Capture2; }
  // The raw count of the last read-back (4000 after a write).
  int32_t GetWord() const { return Word; }

  // What the answer lines show: the count and the interval (µs).
  double ShownCount() const { return N; }
  double ShownInterval() const { return Interval; }

  // The configuration line gave no program the module could run (a
  // frequency without a period): the module is not programmed at opening.
  bool ProgramRefused = false;

 protected:
  TtpRw9() = default;

  double CountsPerUs() const { return Quartz / 4000; }
  // The register of a period of t µs, Nearest(t * b) counts.
  uint16_t PeriodRegister(double t) const;
  // The time a period register programs.
  double RegisterTime(uint16_t reg) const { return (65536 - reg) / CountsPerUs(); }

  // A period of t µs fits its register: 1 to 65536 counts. A longer one
  // (below about 28 Hz at the usual quartz) or one of no counts would wrap
  // into another period, so the write is refused.
  bool PeriodFits(double t) const;

  // The registers of a pulse train: the period registers (the period fields
  // become the programmed periods), the half period A (the half-pulse field
  // becomes A / b), and the interval I = interval * b as D = Trunc(I / 65536)
  // less `dLess` and F = Nearest(I - (D + 2) * 65536) (the interval becomes
  // what they program). A D that is no 16-bit word (an interval of 40
  // minutes and more, or one shorter than its two 65536s) is refused by the
  // writers rather than wrapped.
  struct TTrain {
    uint16_t Reg1, Reg2;
    int32_t A, D, F;
  };
  TTrain Train(int32_t dLess);
  // The switching mode, with no exchange: the expected count of the
  // interval at the programmed period 1, and the interval kept; 0, or
  // refused when period 1 does not fit its register.
  int32_t PlanSwitching();

  // One frame and its reply: 0, or -2 when only a time-out or malformed
  // reply came (or one shorter than `need` bytes).
  int32_t Send(Ttp9171& link, int32_t cmd, std::span<const uint8_t> payload, int32_t need = 0) const;
  // Command 3: the raw count and the two capture times, and from them N.
  int32_t ReadBack(Ttp9171& link);
  // Refuses a write: status 9.
  int32_t Refuse();

  double Quartz = 7374.6075308;
  double Period1 = 10000;
  double Period2 = 10000;
  double HalfPulse = 0.5;
  double Interval = 20000000;
  double IntervalKept = 0;
  uint16_t Word0 = 0;  // sent as data byte 4
  int32_t Word = 0;
  double Capture1 = 0;
  double Capture2 = 0;
  double N = 0;
  double Expected = 0;
  uint8_t Mode = 2;
};

// Rw9a: mode 0 backward, 1 forward, 2 switching.
class TtpRwx9 : public TtpRw9 {
 public:
  void SetPeriod1(double t) { Period1 = t; }
  void SetPeriod2(double t) { Period2 = t; }
  void SetInterval(double t) { Interval = t; }
  // 0 or 1, anything else 2.
  void SetMode(int32_t m) { Mode = m == 0 || m == 1 ? static_cast<uint8_t>(m) : 2; }

  // Mode 2: no exchange (PlanSwitching). Otherwise command 1 with the period
  // registers, byte 4, byte 5 (0) and 400; then command 4 (mode 0) or 2
  // (mode 1) with A, D and F, D two less than the interval's whole 65536s.
  int32_t WriteTask();
  // Mode 2: nothing to read. Otherwise command 3 (ReadBack). The status is
  // not changed.
  int32_t ReadCount();

  double ShownCount() const { return Mode == 2 ? Expected : N; }
  double ShownInterval() const { return Mode == 2 ? IntervalKept : Interval; }
};

// Rw9h: modes 0 and 1 as Rw9a, 2 and 3 switching, 4 an interval, 5 a pulse
// count.
class TtpRwh9 : public TtpRw9 {
 public:
  void SetPeriod1(double t) { Period1 = t; }
  void SetPeriod2(double t) { Period2 = t; }
  void SetInterval(double t) { Interval = t; }
  // 0, 1, 3, 4 or 5, anything else 2.
  void SetMode(int32_t m);
  void SetPulseCount(int32_t n) { PulseCount = n; }
  int32_t GetPulseCount() const { return PulseCount; }

  // Status 0. Mode 2: no exchange. Otherwise one frame by the mode: 0 and 1
  // command 4 and 2 with the period register, 400, A, D and F; 3 command 1
  // with 2 (a period register below 4081) or 1 and the register; 4 command
  // 1 with 3, D (the interval's whole 65536s) and F; 5 command 1 with 4, the
  // register, the interval's whole seconds (low byte) and the pulse count (a
  // pulse count that is no 16-bit word is refused).
  int32_t WriteTask();
  // Status 0. Mode 5: command 1 with 5, the signed count into the expected
  // count; modes 2 and 3: nothing to read; otherwise command 3 (ReadBack).
  int32_t ReadCount();

  // Mode 5 shows the signed count read back.
  double ShownCount() const { return Mode == 2 || Mode == 3 || Mode == 5 ? Expected : N; }
  double ShownInterval() const { return Mode == 2 || Mode == 3 ? IntervalKept : Interval; }

 private:
  int32_t PulseCount = 0;
};

// What Rw9m and Rw9n share: a selected output and four values.
class TtpRwOut9 : public TtpRw9 {
 public:
  // Any value is kept; a write to an output outside 1..4 does nothing.
  void SetOutChannel(int32_t c) { OutChannel = c; }
  int32_t GetOutChannel() const { return OutChannel; }

  // Status 0; command 3 (ReadBack).
  int32_t ReadCount();

 protected:
  explicit TtpRwOut9(double value) { Values.fill(value); }
  // Mode := `mode`, status 0, and the link of a write to output 1..4; null
  // when nothing is to be sent.
  Ttp9171* WriteLink(uint8_t mode);

  std::array<double, 4> Values;
  int32_t OutChannel = 1;
};

// Rw9m: four times on the selected output.
class TtpRwm9 : public TtpRwOut9 {
 public:
  TtpRwm9() : TtpRwOut9(0) {}

  void SetTime1(double t) { Values[0] = t; }
  void SetTime2(double t) { Values[1] = t; }
  void SetTime3(double t) { Values[2] = t; }
  void SetTime4(double t) { Values[3] = t; }
  double GetTime(int32_t k) const { return k >= 1 && k <= 4 ? Values[static_cast<size_t>(k - 1)] : 0; }

  // Mode 6. All four times above 0: command 1 with the output and
  // Trunc(time * b) of each, three bytes; else command 2 with the output
  // alone (the output stops). A time of 2^24 counts or more is refused.
  int32_t WriteTask();
};

// Rw9n: one frequency on the selected output.
class TtpRwn9 : public TtpRwOut9 {
 public:
  TtpRwn9() : TtpRwOut9(100) {}

  void SetFreq(double hz) { Values[0] = hz; }
  double GetFreq() const { return Values[0]; }
  void SetPeriod1(double t) { Period1 = t; }
  void SetPeriod2(double t) { Period2 = t; }

  // Mode 7. A frequency F above 0: command 1 with the output and the low and
  // middle bytes of C = Trunc(1e6 / F * (quartz / 12000) / 2); a C of 65536
  // or more (below about 5 Hz) is refused. Else command 2 with the output
  // alone.
  int32_t WriteTask();
};
