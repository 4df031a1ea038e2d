#include "modules/drivers/tpRkbase.h"

#include <algorithm>

#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"

namespace {

constexpr int32_t kCmdWrite = 1;
constexpr int32_t kCmdStatus = 2;
constexpr double kQuartzLow = 1000;
constexpr double kQuartzHigh = 32000;
// One tick is 4000 / quartz microseconds (the time base divides by four).
constexpr double kTickUnits = 4000;

uint8_t OutByte(uint8_t out1, uint8_t out2) {
  return static_cast<uint8_t>(0x3F | (out1 == 1 ? 0x40 : 0) | (out2 == 1 ? 0x80 : 0));
}

uint8_t RelayByte(uint8_t rele1, uint8_t rele2) {
  return static_cast<uint8_t>(0x3F | (rele1 == 0 ? 0x40 : 0) | (rele2 == 0 ? 0x80 : 0));
}

}  // namespace

TtpRkbase::TtpRkbase(double quartz, uint8_t outputs, uint8_t relays)
    : Out1(outputs), Out2(outputs), Rele1(relays), Rele2(relays), Quartz(quartz), TickPeriod(kTickUnits / quartz) {}

void TtpRkbase::SetQuartz(double kHz) {
  SetStatus(stOk);
  if (kHz >= kQuartzLow && kHz <= kQuartzHigh) {
    Quartz = kHz;
    TickPeriod = kTickUnits / kHz;
  } else {
    SetStatus(stOutOfRange);
  }
}

void TtpRkbase::SetFlag(uint8_t& flag, int32_t value) {
  SetStatus(stOk);
  if (value == 0 || value == 1) flag = static_cast<uint8_t>(value);
  else SetStatus(stOutOfRange);
}

int32_t TtpRkbase::Exchange(int32_t cmd, const uint8_t* payload, int32_t count, int32_t need,
                            const uint8_t** reply) {
  Ttp9171* link = LinkObject();
  if (!GetOnLine() || link == nullptr || !link->IsOpen()) return -1;
  if (count > 0) std::copy(payload, payload + count, link->Buf.begin());
  link->SendFrame(GetChannel(), GetLink(), static_cast<uint32_t>(GetAddress()), cmd, count);
  const int32_t result = link->RecvReply(GetChannel(), GetLink());
  if (result < 0 || link->RecvLen < need) return -1;
  if (reply != nullptr) *reply = link->Buf.data();
  return result;
}

int32_t TtpRkbase::ReadStatusBytes(uint8_t& B0, uint8_t& B1, uint8_t& B2, uint8_t& B3) {
  const uint8_t* p = nullptr;
  const int32_t result = Exchange(kCmdStatus, nullptr, 0, 4, &p);
  if (result < 0) return -1;
  B0 = p[0];
  B1 = p[1];
  B2 = p[2];
  B3 = p[3];
  return result;
}

int32_t TtpRkbase::ReadInputs() {
  uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
  const int32_t result = ReadStatusBytes(b0, b1, b2, b3);
  if (result < 0) return -1;
  K1 = (b1 & 0x40) != 0;
  K2 = (b1 & 0x20) != 0;
  return result;
}

int32_t TtpRkbase::WriteBytes(uint8_t B0, uint8_t B1, uint8_t B2, uint8_t B3) {
  const uint8_t payload[] = {B0, B1, B2, B3};
  return Exchange(kCmdWrite, payload, 4, 0);
}

int32_t TtpRkbase::WriteOutputs() { return WriteBytes(0xFF, 0xFF, OutByte(Out1, Out2), RelayByte(Rele1, Rele2)); }

int32_t TtpRkbase::ReadCounters(int32_t cmd, TCounterChannel& channel) {
  const uint8_t* p = nullptr;
  const int32_t result = Exchange(cmd, nullptr, 0, 8, &p);
  if (result < 0) return -1;
  const uint32_t pulses = Le32(p);
  const uint32_t time = Le32(p + 4);
  // A counter passing its top keeps counting up: the differences wrap.
  const auto dP = static_cast<int32_t>(pulses - static_cast<uint32_t>(channel.Pulses));
  const auto dT = static_cast<int32_t>(time - static_cast<uint32_t>(channel.TimeCount));
  channel.Pulses = static_cast<int32_t>(pulses);
  channel.TimeCount = static_cast<int32_t>(time);
  if (!channel.Counted) {
    channel.Counted = true;
    channel.Frequency = kNoFrequency;
    QuartzEstimate = 0;
    return result;
  }

  if (dT == 0 || dP == 0) {
    channel.Frequency = 0;
  } else {
    double period = static_cast<double>(dT) / dP * TickPeriod;
    if (period == 0) period = -1;
    channel.Frequency = 1000000 / period;
  }
  // With a 1000 Hz or 100 Hz reference on the input, ticks per pulse give
  // the quartz itself.
  double x = 0;
  if (channel.Frequency >= 990 && channel.Frequency <= 1100) x = dP * 1000.0 / dT;
  else if (channel.Frequency >= 90 && channel.Frequency <= 110) x = dP * 10000.0 / dT;
  QuartzEstimate = x != 0 ? kTickUnits / x : 0;
  return result;
}

std::string Hex8(int32_t value, char mark) { return mark + DWordToHex(static_cast<uint32_t>(value)); }
