#pragma once
// The current-setter families: TtpRwj4 (model Rw4j), a four-channel
// 4..20 mA setter with a 12-bit converter, and TtpRwx4 (model Rw4a), a setter
// of current or voltage in several ranges. SetValue turns a value (mA or mV)
// into a 16-bit converter code for the mode and writes the module.
//
// The mode is the configuration's Режим - 1:
//   Mode        Rw4j                        Rw4a
//   0..3        channel Mode + 1, 0..24 mA  0..5000 mV, 4..20 mA, 0..20 mA, 0..24 mA
//   4           module reset                CLEAR with the last code
//   5           converter reset             0..24 mA, mode code $13
//   6, 7        nothing is sent (status 5)  0..24 mA, mode codes $23, $43
//   8           channel 4                   0..24 mA corrected by the built-in table
//   9 and more  nothing is sent (status 5)  0..24 mA, the mode itself as its code
// A value beyond its mode's range is clamped to the range: the code never
// wraps into the other end of the converter.
//
// Every operation does nothing (and gives 0) when the module has no board,
// its link is not open or it is offline.
#include <cstdint>
#include <string>
#include <vector>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRxxx.h"
#include "modules/link/CfgFile.h"

// What the two families share: the last value, the mode and the code.
class TtpRw4 : public TtpRxxx {
 public:
  double GetValue() const { return Value; }
  uint8_t GetMode() const { return Mode; }
  void SetMode(uint8_t m) { Mode = m; }
  uint16_t GetCode() const { return Code1; }

  // The value of the configuration line, applied once the module is online.
  double ConfigValue = 0;

 protected:
  TtpRw4() = default;

  // The mode code the frames carry: Mode 5..8 as $13, $23, $43, $03.
  uint8_t ModeCode() const;
  // Value := x and both codes := code.
  void Store(double x, uint16_t code) {
    Value = x;
    Code1 = Code2 = code;
  }
  // Runs `write` with Mode 4 for the time of the call.
  template <class Write>
  int32_t WithResetMode(Write write) {
    const uint8_t mode = Mode;
    Mode = 4;
    const int32_t result = write();
    Mode = mode;
    return result;
  }

  double Value = 0;  // last value given to SetValue, not clamped
  uint8_t Mode = 3;
  uint16_t Code1 = 0;
  uint16_t Code2 = 0;
  int32_t Word32000 = 32000;
};

class TtpRwj4 : public TtpRw4 {
 public:
  // Value := x; code = Trunc(65535 / 25 * x) with x within 0..24 mA; then
  // WriteTask. Always 0.
  int32_t SetValue(double x);
  // By the mode code: 0..3 command 1 with the channel and the 12-bit value
  // (reply -1: status 5 and -2, -3: status 5 and -3, else status 0 and 0);
  // 4 command 0 (module reset) and $13 command 2 (converter reset), where
  // only -1 counts (status 5 and -2); any other code sends nothing, status 5
  // and -2.
  int32_t WriteTask();
  // WriteTask with Mode 4.
  int32_t ResetOutput() { return WithResetMode([this] { return WriteTask(); }); }

  // The configured value once online: Mode 4 and 9.. reset the module, the
  // others set the value.
  void Apply(double x);
  // A requested value: SetValue in every mode.
  void ApplyRequest(double x) { SetValue(x); }
};

class TtpRwx4 : public TtpRw4 {
 public:
  // Value := x; the code for the mode's range (Mode 8 corrected by
  // Correction); then WriteTask. Always 0.
  int32_t SetValue(double x);
  // Command 1 with the mode code, the code, the value 1 and 32000 (16-bit
  // words, low byte first): reply -1 status 5 and -2, -3 status 5 and -3,
  // else status 0 and 0.
  int32_t WriteTask();
  // WriteTask with Mode 4: the CLEAR frame with the last code.
  int32_t Clear() { return WithResetMode([this] { return WriteTask(); }); }

  // Configured and requested values alike: Mode 4 and 9.. CLEAR, the others
  // set the value.
  void Apply(double x);
  void ApplyRequest(double x) { Apply(x); }
};

// The correction of the 0..24 mA range at x mA, in 0.001 mA: the built-in
// table of 41 points from 0 to 20 mA, interpolated; 0 at or below 0.00016 mA
// and above 20 mA. Single precision.
float Correction(float x);

// The unit routine SetOutput of both setter units: every online module
// numbered `Number` gets Mode := Режим - 1 and the value. A Режим whose mode
// is not a byte (below 0 or above 256) is refused with status 9 and nothing
// is sent.
template <class Unit>
void SetOutput(TModelUnit<Unit>& unit, int32_t Number, int32_t Rezhim, double Value) {
  for (int32_t i = 1; i <= unit.Count; ++i) {
    auto& m = *unit.Modules[static_cast<size_t>(i)];
    if (!m.GetOnLine() || m.GetNumber() != Number) continue;
    if (Rezhim < 0 || Rezhim > 256) {
      m.SetStatus(stOutOfRange);
      continue;
    }
    m.SetMode(static_cast<uint8_t>(Rezhim - 1));
    m.ApplyRequest(Value);
  }
}

std::string Rw4AnswerLine(const char* code, const TtpRw4& m);

// What the two setter units share: the columns value and Режим, no reading,
// answer lines only for Link 23 ("Rw4a 1  10.00000  5": the last value
// written 9:5 and the mode with its top bit cleared, plus 1).
template <class Self, class M>
struct TRw4Unit {
  using Model = M;
  static constexpr unsigned kRoutines = kHasReInit;
  struct Columns {
    double Value;
    int32_t Rezhim;
  };
  static Columns ReadColumns(TCfgFile& f) {
    Columns c{};
    c.Value = f.ReadReal();
    c.Rezhim = f.ReadInt();
    return c;
  }
  // Режим 0 gives Mode 255, as the byte does.
  static void ApplyColumns(Model& m, const Columns& c) {
    m.ConfigValue = c.Value;
    m.SetMode(static_cast<uint8_t>(c.Rezhim - 1));
  }
  static void AfterOpen(Model& m) { m.Apply(m.ConfigValue); }
  static bool AnswersTo(const TtpRxxx& m) { return m.GetLink() == 23; }
  static void Read(Model&) {}
  static std::string AnswerLine(const Model& m) { return Rw4AnswerLine(Self::kCode, m); }
};

