#include "modules/drivers/tpRw9x.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "modules/link/tp9171.h"
#include "platform/Numbers.h"

namespace {

constexpr int32_t kCmdSetup = 1;
constexpr int32_t kCmdForward = 2;
constexpr int32_t kCmdReadBack = 3;
constexpr int32_t kCmdBackward = 4;
constexpr int32_t kCmdOutputOff = 2;
constexpr int32_t kWordAtWrite = 4000;
constexpr int32_t kLongPeriodRegister = 4081;  // below it: more than 61455 counts
constexpr int32_t kMaxTimeCount = 1 << 24;     // three bytes
constexpr int32_t kMaxFreqCount = 1 << 16;     // two bytes
constexpr uint8_t kModeRm = 6;
constexpr uint8_t kModeRn = 7;

uint8_t Low(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }
uint8_t High(int32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }
int32_t Word16(const uint8_t* p) { return p[0] | p[1] << 8; }
int32_t Count24(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }
bool WordFits(int32_t v) { return v >= 0 && v <= 0xFFFF; }

int32_t Clamped(double x) {
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  if (std::isnan(x)) return 0;
  return static_cast<int32_t>(std::clamp(x, kMin, kMax));
}

}  // namespace

namespace rw9 {

int32_t Nearest(double x) { return Clamped(static_cast<double>(platform::RoundHalfEven(x))); }

int32_t Trunc(double x) { return Clamped(std::trunc(x)); }

}  // namespace rw9

// ---- Shared -------------------------------------------------------------------

void TtpRw9::SetQuartz(double kHz) {
  SetStatus(stOk);
  if (kHz >= 1000 && kHz <= 32000) Quartz = kHz;
  else SetStatus(stOutOfRange);
}

uint16_t TtpRw9::PeriodRegister(double t) const {
  return static_cast<uint16_t>(65536 - rw9::Nearest(t * CountsPerUs()));
}

bool TtpRw9::PeriodFits(double t) const {
  const int32_t n = rw9::Nearest(t * CountsPerUs());
  return n >= 1 && n <= 65536;
}

TtpRw9::TTrain TtpRw9::Train(int32_t dLess) {
  TTrain t{};
  t.Reg1 = PeriodRegister(Period1);
  t.Reg2 = PeriodRegister(Period2);
  Period1 = RegisterTime(t.Reg1);
  Period2 = RegisterTime(t.Reg2);
  const double b = CountsPerUs();
  t.A = rw9::Nearest(0.5 * Period1 * b);
  HalfPulse = t.A / b;
  const double i = Interval * b;
  t.D = rw9::Trunc(i / 65536) - dLess;
  const double whole = (static_cast<double>(t.D) + 2) * 65536;
  t.F = rw9::Nearest(i - whole);
  Interval = (t.F + whole) / b;
  return t;
}

int32_t TtpRw9::PlanSwitching() {
  if (!PeriodFits(Period1)) return Refuse();
  const double period = RegisterTime(PeriodRegister(Period1));
  IntervalKept = Interval;
  Expected = IntervalKept / period;
  return 0;
}

int32_t TtpRw9::Send(Ttp9171& link, int32_t cmd, std::span<const uint8_t> payload, int32_t need) const {
  return Exchange(link, cmd, payload) == -1 || link.RecvLen < need ? -2 : 0;
}

int32_t TtpRw9::ReadBack(Ttp9171& link) {
  if (Send(link, kCmdReadBack, {}, 7) != 0) return -2;
  const uint8_t* p = link.Buf.data();
  const double b = CountsPerUs();
  Word = Count24(p);
  Capture1 = Word16(p + 3) / b;
  Capture2 = (65536 - Word16(p + 5)) / b;
  if (Period1 < 1) Period1 = 1;
  if (Capture2 < 1) Capture2 = 1;
  double m = HalfPulse;
  if (m > Period1) m -= Period1;
  N = (Word - 1) + (Period1 - m) / Period1 + Capture1 / Capture2;
  return 0;
}

int32_t TtpRw9::Refuse() {
  SetStatus(stOutOfRange);
  return kWriteRefused;
}

// ---- Rw9a ---------------------------------------------------------------------

int32_t TtpRwx9::WriteTask() {
  if (Mode == 2) return PlanSwitching();
  HalfPulse = 0.5;
  Word = kWordAtWrite;
  Ttp9171* link = OnlineLink();
  if (link == nullptr) return 0;
  if (!PeriodFits(Period1) || !PeriodFits(Period2)) return Refuse();
  const TTrain t = Train(2);
  if (!WordFits(t.D)) return Refuse();
  // Byte 5 carries nothing: it is sent as 0.
  const int32_t tenth = Word / 10;
  const std::array<uint8_t, 8> setup = {Low(t.Reg1), High(t.Reg1), Low(t.Reg2), High(t.Reg2), Low(Word0), 0,
                                        Low(tenth),  High(tenth)};
  if (Send(*link, kCmdSetup, setup) != 0) return -2;
  if (Mode != 0 && Mode != 1) return -1;
  const std::array<uint8_t, 6> train = {Low(t.A), High(t.A), Low(t.D), High(t.D), Low(t.F), High(t.F)};
  return Send(*link, Mode == 0 ? kCmdBackward : kCmdForward, train);
}

int32_t TtpRwx9::ReadCount() {
  Ttp9171* link = OnlineLink();
  if (link == nullptr || Mode == 2) return 0;
  return ReadBack(*link);
}

// ---- Rw9h ---------------------------------------------------------------------

void TtpRwh9::SetMode(int32_t m) {
  Mode = m == 0 || m == 1 || m == 3 || m == 4 || m == 5 ? static_cast<uint8_t>(m) : 2;
}

int32_t TtpRwh9::WriteTask() {
  SetStatus(stOk);
  if (Mode == 2) return PlanSwitching();
  HalfPulse = 0.5;
  Word = kWordAtWrite;
  Ttp9171* link = OnlineLink();
  if (link == nullptr) return 0;
  if (!PeriodFits(Period1)) return Refuse();
  // The whole seconds asked for, not those of the interval's count grid,
  // which may fall a fraction of a microsecond short.
  const int32_t seconds = rw9::Trunc(Interval / 1e6);
  const TTrain t = Train(Mode == 4 ? 0 : 2);
  const bool sendsInterval = Mode == 0 || Mode == 1 || Mode == 4;
  if ((sendsInterval && !WordFits(t.D)) || (Mode == 5 && !WordFits(PulseCount))) return Refuse();
  const int32_t tenth = Word / 10;
  const std::array<uint8_t, 10> train = {Low(t.Reg1), High(t.Reg1), Low(tenth), High(tenth), Low(t.A),
                                         High(t.A),   Low(t.D),     High(t.D),  Low(t.F),    High(t.F)};
  switch (Mode) {
    case 0: return Send(*link, kCmdBackward, train);
    case 1: return Send(*link, kCmdForward, train);
    case 3: {
      if (t.Reg1 < kLongPeriodRegister) return Send(*link, kCmdSetup, std::array<uint8_t, 1>{2});
      return Send(*link, kCmdSetup, std::array<uint8_t, 3>{1, Low(t.Reg1), High(t.Reg1)});
    }
    case 4: return Send(*link, kCmdSetup, std::array<uint8_t, 5>{3, Low(t.D), High(t.D), Low(t.F), High(t.F)});
    case 5:
      return Send(
          *link, kCmdSetup,
          std::array<uint8_t, 6>{4, Low(t.Reg1), High(t.Reg1), Low(seconds), Low(PulseCount), High(PulseCount)});
    default: return -1;
  }
}

int32_t TtpRwh9::ReadCount() {
  SetStatus(stOk);
  Ttp9171* link = OnlineLink();
  if (link == nullptr || Mode == 2 || Mode == 3) return 0;
  if (Mode != 5) return ReadBack(*link);
  if (Send(*link, kCmdSetup, std::array<uint8_t, 1>{5}, 4) != 0) return -2;
  // Bytes 1 to 3: a 23-bit magnitude, bit 23 set for a positive count.
  const int32_t raw = Count24(link->Buf.data() + 1);
  const int32_t magnitude = raw & 0x7FFFFF;
  Expected = (raw & 0x800000) != 0 ? magnitude : -magnitude;
  return 0;
}

// ---- Rw9m and Rw9n ------------------------------------------------------------

int32_t TtpRwOut9::ReadCount() {
  SetStatus(stOk);
  Ttp9171* link = OnlineLink();
  return link == nullptr ? 0 : ReadBack(*link);
}

Ttp9171* TtpRwOut9::WriteLink(uint8_t mode) {
  Mode = mode;
  SetStatus(stOk);
  Ttp9171* link = OnlineLink();
  return OutChannel >= 1 && OutChannel <= 4 ? link : nullptr;
}

int32_t TtpRwm9::WriteTask() {
  Ttp9171* link = WriteLink(kModeRm);
  if (link == nullptr) return 0;
  const uint8_t output = static_cast<uint8_t>(OutChannel - 1);
  if (!std::all_of(Values.begin(), Values.end(), [](double t) { return t > 0; }))
    return Send(*link, kCmdOutputOff, std::array<uint8_t, 1>{output});
  std::array<uint8_t, 13> payload{output};
  for (size_t k = 0; k < Values.size(); ++k) {
    const int32_t n = rw9::Trunc(Values[k] * CountsPerUs());
    if (n >= kMaxTimeCount) return Refuse();
    for (size_t byte = 0; byte < 3; ++byte) payload[1 + 3 * k + byte] = static_cast<uint8_t>(n >> (8 * byte));
  }
  return Send(*link, kCmdSetup, payload);
}

int32_t TtpRwn9::WriteTask() {
  Ttp9171* link = WriteLink(kModeRn);
  if (link == nullptr) return 0;
  const uint8_t output = static_cast<uint8_t>(OutChannel - 1);
  const double f = Values[0];
  if (!(f > 0)) return Send(*link, kCmdOutputOff, std::array<uint8_t, 1>{output});
  const int32_t c = rw9::Trunc(1e6 / f * (Quartz / 12000) / 2);
  if (c >= kMaxFreqCount) return Refuse();
  return Send(*link, kCmdSetup, std::array<uint8_t, 3>{output, Low(c), High(c)});
}
