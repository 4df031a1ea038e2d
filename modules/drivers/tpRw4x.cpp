#include "modules/drivers/tpRw4x.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "modules/link/tp9171.h"

namespace {

constexpr int32_t kCmdReset = 0;
constexpr int32_t kCmdWrite = 1;
constexpr int32_t kCmdConverterReset = 2;
constexpr uint8_t kResetMode = 4;
constexpr uint8_t kConverterResetCode = 0x13;
constexpr uint8_t kCorrectedMode = 8;

// The correction at 0, 0.5, ..., 20 mA, in 0.001 mA.
constexpr std::array<float, 41> kCorrection = {
    0.16f, -0.7f, -0.3f, 0.4f,  0.6f,  0.7f,  1.1f,  1.6f,  1.9f,  2.2f,  2.4f,  2.6f,  2.2f,  2.6f,
    2.2f,  1.7f,  1.4f,  2.0f,  1.6f,  -0.5f, -1.2f, -0.5f, -2.0f, -2.4f, -2.6f, -2.7f, -2.4f, -2.5f,
    -3.6f, -3.6f, -3.8f, -4.6f, -5.5f, -5.5f, -6.5f, -7.5f, -8.0f, -10.0f, -12.0f, -14.0f, -17.0f};

// x within low..high: a set-point beyond its range gives the range's end.
double Bounded(double x, double low, double high) { return std::clamp(x, low, high); }

// The code of x on a scale whose full code 65535 is `span` units above `zero`.
uint16_t CodeOf(double x, double zero, double span) {
  return static_cast<uint16_t>(std::trunc(65535 / span * (x - zero)));
}

// A set-point frame's reply: -1 and -3 leave status 5 and give -2 and -3.
int32_t SetPointResult(TtpRxxx& m, int32_t reply) {
  if (reply == -1 || reply == -3) {
    m.SetStatus(stFailed);
    return reply == -1 ? -2 : -3;
  }
  m.SetStatus(stOk);
  return 0;
}

// A reset frame's reply: only a time-out or bad frame counts.
int32_t ResetResult(TtpRxxx& m, int32_t reply) {
  if (reply != -1) return 0;
  m.SetStatus(stFailed);
  return -2;
}

bool SetsValue(uint8_t mode) { return mode != kResetMode && mode <= kCorrectedMode; }

}  // namespace

uint8_t TtpRw4::ModeCode() const {
  switch (Mode) {
    case 5: return 0x13;
    case 6: return 0x23;
    case 7: return 0x43;
    case 8: return 0x03;
    default: return Mode;
  }
}

// ---- Rw4j -------------------------------------------------------------------

int32_t TtpRwj4::SetValue(double x) {
  if (OnlineLink() == nullptr) return 0;
  Store(x, CodeOf(Bounded(x, 0, 24), 0, 25));
  WriteTask();
  return 0;
}

int32_t TtpRwj4::WriteTask() {
  Ttp9171* link = OnlineLink();
  if (link == nullptr) return 0;
  const uint8_t e = ModeCode();
  if (e <= 3) {
    const int v = (Code1 / 16) & 0x0FFF;  // the 12-bit converter value
    const std::array<uint8_t, 2> payload = {static_cast<uint8_t>(e * 16 + v / 256), static_cast<uint8_t>(v % 256)};
    return SetPointResult(*this, Exchange(*link, kCmdWrite, payload));
  }
  if (e == kResetMode) return ResetResult(*this, Exchange(*link, kCmdReset));
  if (e == kConverterResetCode) return ResetResult(*this, Exchange(*link, kCmdConverterReset));
  SetStatus(stFailed);
  return -2;
}

void TtpRwj4::Apply(double x) {
  if (SetsValue(Mode)) SetValue(x);
  else ResetOutput();
}

// ---- Rw4a -------------------------------------------------------------------

int32_t TtpRwx4::SetValue(double x) {
  if (OnlineLink() == nullptr) return 0;
  uint16_t code;
  switch (Mode) {
    case 0: code = CodeOf(Bounded(x, 0, 5000), 0, 5000); break;
    case 1: code = CodeOf(Bounded(x, 4, 20), 4, 16); break;
    case 2: code = CodeOf(Bounded(x, 0, 20), 0, 20); break;
    default: {
      double y = Bounded(x, 0, 24);
      if (Mode == kCorrectedMode) y = Bounded(y - Correction(static_cast<float>(y)) / 1000, 0, 24);
      code = CodeOf(y, 0, 24);
    }
  }
  Store(x, code);
  WriteTask();
  return 0;
}

int32_t TtpRwx4::WriteTask() {
  Ttp9171* link = OnlineLink();
  if (link == nullptr) return 0;
  // The word after the code: the difference of the two equal codes div 256, plus 1.
  const int one = (Code1 - Code2) / 256 + 1;
  const std::array<uint8_t, 7> payload = {
      ModeCode(),
      static_cast<uint8_t>(Code1 & 0xFF),
      static_cast<uint8_t>(Code1 >> 8),
      static_cast<uint8_t>(one & 0xFF),
      static_cast<uint8_t>((one >> 8) & 0xFF),
      static_cast<uint8_t>(Word32000 & 0xFF),
      static_cast<uint8_t>((Word32000 >> 8) & 0xFF)};
  return SetPointResult(*this, Exchange(*link, kCmdWrite, payload));
}

void TtpRwx4::Apply(double x) {
  if (SetsValue(Mode)) SetValue(x);
  else Clear();
}

float Correction(float x) {
  if (x <= 0.00016f || x > 20) return 0;
  for (size_t k = 1; k < kCorrection.size(); ++k) {
    if (x <= 0.5f * static_cast<float>(k)) {
      const float c0 = kCorrection[k - 1];
      return c0 + (x - 0.5f * static_cast<float>(k - 1)) / 0.5f * (kCorrection[k] - c0);
    }
  }
  return 0;
}

std::string Rw4AnswerLine(const char* code, const TtpRw4& m) {
  return LineStart(code, " ", m.GetNumber()) + "  " + FixedText(m.GetValue(), 9, 5) + "  " +
         std::to_string((m.GetMode() & 0x7F) + 1);
}
