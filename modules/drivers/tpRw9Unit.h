#pragma once
// What the four generator units (tpRw9a, tpRw9h, tpRw9m, tpRw9n) share: the
// programming after opening and re-initialisation, and the answer and data
// lines, both of which read the module back first.
//
//   answer line  "Rw9a 1   1999.949  20.000000   99.99744"   count 10:3, interval in s 10:6,
//                                                             count per second 10:5
//   data line    " Rw9a     1      1999.750        20.000      99.98750"   10:3, 10:3, 10:5
// A failed read-back shows "0" in place of the three values; status 5 (a
// failed write of Rw9a, whose read-back leaves the status) the "Err 5" line.
// A module whose configuration line was refused has no program of the
// station's to read back: it is not read, and its lines are "Err 9" lines
// (its status) until a request programs it. Answer lines and the data file
// appear only while such a module is online.
#include <cmath>
#include <string>

#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRw9x.h"
#include "modules/link/CfgFile.h"

// Count per second of n pulses over `intervalUs`; 0 for an empty interval.
inline double PerSecond(double n, double intervalUs) { return intervalUs != 0 ? n * 1e6 / intervalUs : 0; }

// What follows the number in the lines of a module that was refused.
inline constexpr const char* kRefusedTail = " Err 9";

// A frequency in Hz has a period (0 Hz has none).
inline bool HasPeriod(double hz) { return std::isfinite(1e6 / hz); }

// Both periods of a frequency that has one.
template <class Model>
void SetFrequency(Model& m, double hz) {
  m.SetPeriod1(1e6 / hz);
  m.SetPeriod2(1e6 / hz);
}

template <class Self, class M>
struct TRw9Unit {
  using Model = M;
  static constexpr TDataFileRule kAnswerRule = TDataFileRule::OnlineModule;
  static constexpr TDataFileRule kDataFile = TDataFileRule::OnlineModule;
  static constexpr TFileLines kDataLines = {";Модуль номер Кол-во импульс. Интервал,сек. Частота,Гц", "  Err 5",
                                            "    Err 4"};

  // A refused configuration line (status 9) is not written.
  static void AfterOpen(Model& m) {
    m.SetStatus(m.ProgramRefused ? stOutOfRange : StatusOfWrite(m.WriteTask()));
  }

  static std::string ReadAnswerLine(Model& m) {
    if (m.ProgramRefused) return LineStart(Self::kCode, " ", m.GetNumber()) + kRefusedTail;
    const int32_t result = m.ReadCount();
    if (m.GetStatus() == stFailed) return AnswerErrorLine(Self::kCode, m.GetNumber(), stFailed);
    std::string line = LineStart(Self::kCode, " ", m.GetNumber());
    if (result < 0) return line + "  0   0   0";
    const double n = m.ShownCount(), interval = m.ShownInterval();
    return line + " " + FixedText(n, 10, 3) + " " + FixedText(interval / 1e6, 10, 6) + " " +
           FixedText(PerSecond(n, interval), 10, 5);
  }

  static std::string ReadDataLine(Model& m) {
    const std::string prefix = DataPrefix(Self::kCode, m.GetNumber());
    if (m.ProgramRefused) return prefix + " " + kRefusedTail;
    const int32_t result = m.ReadCount();
    if (m.GetStatus() == stFailed) return prefix + kDataLines.Err5;
    if (result < 0) return prefix + "    " + "   0    " + "     " + "   0  " + "    " + "   0  ";
    const double n = m.GetCount(), interval = m.GetInterval();
    return prefix + "    " + FixedText(n, 10, 3) + "    " + FixedText(interval / 1e6, 10, 3) + "    " +
           FixedText(PerSecond(n, interval), 10, 5);
  }
};

// Rw9a and Rw9h: Кварц,кГц, Частота,Гц, Интервал,сек. and Направление; a
// line whose frequency has no period is refused whole.
template <class Self, class M>
struct TRw9TrainUnit : TRw9Unit<Self, M> {
  static constexpr unsigned kRoutines = kHasWriteDat | kHasReInit;
  struct Columns {
    double Quartz, Freq, Seconds;
    int32_t Mode;
  };
  static Columns ReadColumns(TCfgFile& f) {
    Columns c{};
    c.Quartz = f.ReadReal();
    c.Freq = f.ReadReal();
    c.Seconds = f.ReadReal();
    c.Mode = f.ReadInt();
    return c;
  }
  static void ApplyColumns(M& m, const Columns& c) {
    m.ProgramRefused = !HasPeriod(c.Freq);
    if (m.ProgramRefused) return;
    m.SetQuartz(c.Quartz);
    SetFrequency(m, c.Freq);
    m.SetInterval(c.Seconds * 1e6);
    m.SetMode(c.Mode);
  }
};
