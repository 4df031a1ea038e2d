#include "modules/drivers/tpRkxx.h"

#include <cstdlib>

namespace {

constexpr int32_t kCmdFrequency = 3;
constexpr int32_t kCmdEvent = 5;
constexpr double kRkxxQuartz = 7374.2978;  // kHz

enum : uint8_t { kSubRestart = 0, kSubStatus = 1, kSubTimes = 2, kSubCaptures = 3, kSubPulses = 4 };

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The part of a pulse period between an event and the next pulse edge: the
// edge's distance from the event over the distance to the edge after it
// (16-bit time base; no distance reads as the longest).
double EdgeFraction(uint16_t edge, int32_t eventTime, uint16_t nextEdge) {
  const auto lead = static_cast<uint16_t>(edge - static_cast<uint16_t>(eventTime));
  auto period = static_cast<uint16_t>(nextEdge - edge);
  if (period == 0) period = 65535;
  return static_cast<double>(lead) / period;
}

}  // namespace

TtpRkxx::TtpRkxx() : TtpRkbase(kRkxxQuartz, 1, 0) {}

int32_t TtpRkxx::ReadFrequency() { return ReadCounters(kCmdFrequency, Counter); }

int32_t TtpRkxx::Event(uint8_t sub, int32_t need, const uint8_t** reply) {
  const uint8_t payload[] = {sub};
  return Exchange(kCmdEvent, payload, 1, need, reply);
}

int32_t TtpRkxx::EventCommand(uint8_t Sub) {
  switch (Sub) {
    case kSubStatus:
      return ReadEventStatus();
    case kSubTimes:
      return ReadEventTimes();
    case kSubCaptures:
      return ReadCaptures();
    case kSubPulses:
      return ReadPulseCount();
    default:
      return Event(Sub, 0, nullptr);
  }
}

int32_t TtpRkxx::ReadEventStatus() {
  const uint8_t* p = nullptr;
  const int32_t result = Event(kSubStatus, 1, &p);
  if (result < 0) return -1;
  StatusBit0 = p[0] & 1;
  StatusBit1 = (p[0] >> 1) & 1;
  StatusBit2 = (p[0] >> 2) & 1;
  StatusBit3 = (p[0] >> 3) & 1;
  const bool pair1 = GetD1() == 1, pair2 = GetD2() == 1;
  if (pair1 && !pair2) Order = 0;
  else if (pair2 && !pair1) Order = 1;
  else if (AllBits(0)) Order = 2;
  return result;
}

int32_t TtpRkxx::ReadEventTimes() {
  const uint8_t* p = nullptr;
  const int32_t result = Event(kSubTimes, 8, &p);
  if (result < 0) return -1;
  EventTimeA = static_cast<int32_t>(Le32(p));
  EventTimeB = static_cast<int32_t>(Le32(p + 4));
  return result;
}

int32_t TtpRkxx::ReadCaptures() {
  const uint8_t* p = nullptr;
  const int32_t result = Event(kSubCaptures, 8, &p);
  if (result < 0) return -1;
  for (size_t k = 0; k < 4; ++k) Capture[k] = Le16(p + 2 * k);
  return result;
}

int32_t TtpRkxx::ReadPulseCount() {
  const uint8_t* p = nullptr;
  const int32_t result = Event(kSubPulses, 4, &p);
  if (result < 0) return -1;
  PulseCount = static_cast<int32_t>(Le32(p));
  return result;
}

uint32_t TtpRkxx::GetIntervalTicks() const {
  if (!AllBits(1)) return 0;
  const auto d = static_cast<int32_t>(static_cast<uint32_t>(EventTimeB) - static_cast<uint32_t>(EventTimeA));
  return static_cast<uint32_t>(std::llabs(d));
}

double TtpRkxx::GetPulsesBetween() const {
  if (AllBits(0)) return 0;
  if (AllBits(1)) {
    const double g1 = EdgeFraction(Capture[0], EventTimeA, Capture[1]);
    const double g2 = EdgeFraction(Capture[2], EventTimeB, Capture[3]);
    return Order == 0 ? PulseCount + g1 - g2 : PulseCount + g2 - g1;
  }
  return PulseCount > 0 ? PulseCount - 1 : 0;
}
