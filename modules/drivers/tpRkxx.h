#pragma once
// The counter family of one pulse input with two detector events (model
// Rk2a): the input frequency from pulse and time-base counters, and between
// two detector events the time and the number of pulses with a fractional
// part, from the time base latched at each event and the pulse edges
// captured around them.
//
// Module operations follow TtpRkbase: the reply result, or -1 with nothing
// stored.
#include <cstdint>

#include "modules/drivers/tpRkbase.h"

class TtpRkxx : public TtpRkbase {
 public:
  TtpRkxx();

  // Command 3: the pulse counter and the time-base counter.
  int32_t ReadFrequency();
  // Command 5 with the sub-command alone; an unknown one is sent and its
  // reply ignored.
  int32_t EventCommand(uint8_t Sub);
  // Sub-command 0: a new event measurement.
  int32_t Restart() { return EventCommand(0); }
  // Sub-command 1: the event status bits 0..3, then the order of the pairs.
  int32_t ReadEventStatus();
  // Sub-command 2: the time base latched at event 1 and at event 2.
  int32_t ReadEventTimes();
  // Sub-command 3: the time base at the pulse edges after each event.
  int32_t ReadCaptures();
  // Sub-command 4: whole pulses between the events.
  int32_t ReadPulseCount();

  int32_t GetPulses() const { return Counter.Pulses; }
  int32_t GetTimeCount() const { return Counter.TimeCount; }
  double GetFrequency() const { return Counter.Frequency; }
  // Event pair 1 (status bits 0 and 2) and pair 2 (bits 1 and 3) complete.
  int32_t GetD1() const { return StatusBit0 == 1 && StatusBit2 == 1 ? 1 : 0; }
  int32_t GetD2() const { return StatusBit1 == 1 && StatusBit3 == 1 ? 1 : 0; }
  // Which pair completed first: 0 pair 1, 1 pair 2, 2 none yet.
  uint8_t GetOrder() const { return Order; }
  // Ticks between the two events once all four status bits are set, else 0.
  uint32_t GetIntervalTicks() const;
  double GetIntervalSeconds() const { return GetIntervalTicks() * GetTickPeriod() / 1000000; }
  // Pulses between the events with the fractions of a pulse period before
  // the first and after the second event.
  double GetPulsesBetween() const;

  int32_t GetEventTimeA() const { return EventTimeA; }
  int32_t GetEventTimeB() const { return EventTimeB; }
  uint16_t GetCapture(int32_t k) const { return k >= 1 && k <= 4 ? Capture[static_cast<size_t>(k - 1)] : 0; }
  int32_t GetPulseCount() const { return PulseCount; }

 private:
  int32_t Event(uint8_t sub, int32_t need, const uint8_t** reply);
  bool AllBits(uint16_t value) const {
    return StatusBit0 == value && StatusBit1 == value && StatusBit2 == value && StatusBit3 == value;
  }

  int32_t EventTimeA = 0;
  int32_t EventTimeB = 0;
  uint16_t Capture[4] = {};
  int32_t PulseCount = 0;
  uint16_t StatusBit2 = 0;
  uint16_t StatusBit3 = 0;
  uint16_t StatusBit0 = 0;
  uint16_t StatusBit1 = 0;
  uint8_t Order = 2;
  TCounterChannel Counter;
};
