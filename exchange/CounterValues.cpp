#include "exchange/CounterValues.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "modules/link/tpUtils.h"
#include "platform/Numbers.h"

using sistem::Word;

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr double kMinInterval = 0.01;   // s
// A jump of more pulses than this in one cycle is a restart or an overflow.
constexpr uint32_t kMaxCyclePulses = 0xFFFFFF;
constexpr uint32_t kResetBase = 0xFFFF0000;
// Ticks of the edge counter's round.
constexpr double kEdgeRound = 4294967296.0;
constexpr size_t kMemDigits = 16;

// A "$" hexadecimal word as its 32-bit pattern; 0 when unreadable.
uint32_t HexWord(std::string_view word) { return static_cast<uint32_t>(platform::ParseInt(word).value_or(0)); }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'a' && x <= 'z' ? x - 'a' + 'A' : x) == (y >= 'a' && y <= 'z' ? y - 'a' + 'A' : y);
         });
}

// A memory block the station wrote: sixteen upper-case hexadecimal digits.
bool BaselineBlock(std::string_view word) {
  return word.size() == kMemDigits &&
         std::all_of(word.begin(), word.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

uint32_t Digits(std::string_view hex) {
  uint32_t v = 0;
  for (char c : hex) v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  return v;
}

// A time kept outside this program; one that is not a number is none.
TDateTime KeptTime(uint64_t bits) {
  const auto t = std::bit_cast<double>(bits);
  return std::isfinite(t) ? t : 0;
}

void PutLe(std::string& bytes, size_t offset, uint64_t value, size_t size) {
  for (size_t k = 0; k < size; ++k) bytes[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

uint64_t GetLe(std::string_view bytes, size_t offset, size_t size) {
  uint64_t value = 0;
  for (size_t k = 0; k < size; ++k) value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[offset + k])) << (8 * k);
  return value;
}

}  // namespace

bool UpdateCounters(TRk2h& R, std::string_view Answer, const TCounterCycle& Cycle) {
  for (TRk2h::TChannel& ch : R.Ch) ch.NowTime = Cycle.CycleTime;
  const bool keepsBaseline = Cycle.PriemMode == 1 || Cycle.PriemMode == 2;

  if (Cycle.PriemMode == 2) {
    const std::string_view mem1 = Word(Answer, 19), mem2 = Word(Answer, 20);
    if (!BaselineBlock(mem1) || !BaselineBlock(mem2)) {
      // The module keeps no baseline yet: this answer is the baseline, which
      // the next save writes into its memory.
      for (int i = 0; i < 2; ++i) {
        R.Ch[i].BaseCount = static_cast<int32_t>(HexWord(Word(Answer, 3 + 3 * i)));
        R.Ch[i].BaseEdge = static_cast<int32_t>(HexWord(Word(Answer, 4 + 3 * i)));
        R.Ch[i].BaseTime = Cycle.CycleTime;
        R.Ch[i].BaseFrom = Cycle.CycleFrom;
      }
      return false;
    }
    if (R.Restore) {
      R.Ch[0].BaseCount = static_cast<int32_t>(Digits(mem1.substr(0, 8)));
      R.Ch[1].BaseCount = static_cast<int32_t>(Digits(mem1.substr(8, 8)));
      uint64_t bits = 0;
      for (size_t k = 0; k < 8; ++k) bits |= static_cast<uint64_t>(Digits(mem2.substr(2 * k, 2))) << (8 * k);
      R.Ch[0].BaseTime = R.Ch[1].BaseTime = KeptTime(bits);
      R.Ch[0].BaseFrom = R.Ch[1].BaseFrom = 0;
    }
  }

  for (int i = 0; i < 2; ++i) {
    TRk2h::TChannel& ch = R.Ch[i];
    const std::string_view count = Word(Answer, 3 + 3 * i), edge = Word(Answer, 4 + 3 * i);
    if (SameLetters(count, "$00000000") && SameLetters(edge, "$00000000")) {
      ch.ResetSeen = true;
      ch.BaseCount = ch.BaseEdge = 0;
    } else if (SameLetters(count, "$FFFFFFFF") && SameLetters(edge, "$FFFFFFFF")) {
      ch.ResetSeen = true;
      ch.BaseCount = ch.BaseEdge = static_cast<int32_t>(kResetBase);
    } else {
      ch.ResetSeen = false;
    }
  }

  const double tick = platform::ParseReal(Word(Answer, 5), Cycle.DecSep).value_or(0);
  for (int i = 0; i < 2; ++i) {
    TRk2h::TChannel& ch = R.Ch[i];
    // The interval: ticks from the baseline's edge to this one.
    const uint32_t edge = ch.ResetSeen ? static_cast<uint32_t>(ch.BaseEdge) : HexWord(Word(Answer, 4 + 3 * i));
    const uint32_t dT = edge - static_cast<uint32_t>(ch.BaseEdge);
    if (dT != 0) {
      ch.SameEdges = 0;
    } else if (++ch.SameEdges > 2) {
      ch.SameEdges = 0;
      ch.EdgeStuck = true;
    }
    if (!Cycle.NewData) ch.BaseEdge = static_cast<int32_t>(edge);
    double interval = dT * tick / 1000000;

    // The time from the baseline's read to this one, which holds every pulse
    // counted since, as the ends of their cycles tell it (see below).
    if (ch.BaseTime < 1.0) ch.BaseTime = ch.NowTime;
    const double since = (ch.NowTime - ch.BaseTime) * kSecondsPerDay;
    const TDateTime from = ch.BaseFrom >= 1.0 ? std::min(ch.BaseFrom, ch.BaseTime) : ch.BaseTime;
    const double window = (ch.NowTime - from) * kSecondsPerDay;
    // A baseline later than now (the clock was set back, or a kept baseline
    // is from a clock set ahead) gives no such time: the edge times alone
    // tell the interval, and the baseline starts anew.
    const bool sinceKnown = since >= 0;
    // Set where the edge times do not tell the time the pulses took: the
    // interval is then the time between the reads, which holds them all, and
    // so is the frequency of the pulses over it.
    bool overReads = false;
    if (interval > kMinInterval) {
      // Edges that stood still before these pulses: the interval from the
      // last of them holds the time the meter stood too. The pulses all came
      // after the baseline's read, so no longer than the time since it
      // (however late the cycle ended); only where that time is not known
      // does the gap bound it.
      if (ch.EdgeStuck && interval > Cycle.MaxGap) {
        overReads = sinceKnown && since < interval;
        interval = overReads ? since : Cycle.MaxGap;
      }
      ch.EdgeStuck = false;
    }
    // Reads further apart than the edge counter's round (2^32 ticks, some 39
    // minutes): the edge times have wrapped an unknown number of times.
    if (sinceKnown && tick > 0 && window >= kEdgeRound * tick / 1000000) {
      interval = since;
      overReads = true;
    }
    if (keepsBaseline) {
      // The edge times give the time the pulses counted took, which no
      // interval between the two reads exceeds by more than a gap. The reads
      // lie between the end of the cycle before the baseline's and the end
      // of this one, however late either cycle ended; an interval beyond
      // that (edge times that stood still before the baseline, or a module
      // started anew) is not the pulses' own, and the time since the
      // baseline's cycle stands in.
      if (sinceKnown && window + Cycle.MaxGap < interval) {
        interval = since;
        overReads = true;
      }
      if (Cycle.PriemMode == 2 && R.Restore) {
        R.Restore = false;
        if (sinceKnown) interval = since;
      }
    }
    if (!Cycle.NewData) {
      ch.BaseTime = ch.NowTime;
      ch.BaseFrom = Cycle.CycleFrom;
    }
    if (!R.Restore) ch.CycleInterval = interval;

    // The pulses: counts from the baseline's to this one.
    const uint32_t pulses = ch.ResetSeen ? static_cast<uint32_t>(ch.BaseCount) : HexWord(Word(Answer, 3 + 3 * i));
    double dN = pulses - static_cast<uint32_t>(ch.BaseCount);
    if (dN > kMaxCyclePulses) dN = static_cast<double>(platform::RoundHalfEven(ch.PrevFreq * ch.CycleInterval));
    if (!Cycle.NewData) ch.BaseCount = static_cast<int32_t>(pulses);
    if (R.Restore) continue;
    ch.CyclePulses = dN;
    // The driver's frequency comes from the same edge times as the interval.
    const double f = overReads ? -1 : platform::ParseReal(Word(Answer, i == 0 ? 10 : 16), Cycle.DecSep).value_or(-1);
    if (f <= kNoFrequency) ch.CycleFreq = ch.CycleInterval <= kMinInterval ? 0 : ch.CyclePulses / ch.CycleInterval;
    else ch.CycleFreq = f;
    ch.PrevFreq = ch.CycleFreq;
  }
  return true;
}

void PutPriemBlock(const TRk2h& R, std::string& Bytes, size_t Offset) {
  PutLe(Bytes, Offset, static_cast<uint32_t>(R.Ch[0].BaseCount), 4);
  PutLe(Bytes, Offset + 4, static_cast<uint32_t>(R.Ch[1].BaseCount), 4);
  PutLe(Bytes, Offset + 8, static_cast<uint32_t>(R.Ch[0].BaseEdge), 4);
  PutLe(Bytes, Offset + 12, static_cast<uint32_t>(R.Ch[1].BaseEdge), 4);
  PutLe(Bytes, Offset + 16, std::bit_cast<uint64_t>(R.Ch[0].BaseTime), 8);
  PutLe(Bytes, Offset + 24, std::bit_cast<uint64_t>(R.Ch[1].BaseTime), 8);
}

bool TakePriemBlock(std::string_view Block, TRk2h& R) {
  const TDateTime time1 = KeptTime(GetLe(Block, 16, 8)), time2 = KeptTime(GetLe(Block, 24, 8));
  if (time1 < 1.0 || time2 < 1.0) return false;
  R.Ch[0].BaseCount = static_cast<int32_t>(GetLe(Block, 0, 4));
  R.Ch[1].BaseCount = static_cast<int32_t>(GetLe(Block, 4, 4));
  R.Ch[0].BaseEdge = static_cast<int32_t>(GetLe(Block, 8, 4));
  R.Ch[1].BaseEdge = static_cast<int32_t>(GetLe(Block, 12, 4));
  R.Ch[0].BaseTime = time1;
  R.Ch[1].BaseTime = time2;
  R.Ch[0].BaseFrom = R.Ch[1].BaseFrom = 0;
  R.Restore = false;
  return true;
}

std::string MemCountsText(const TRk2h& R) {
  return DWordToHex(static_cast<uint32_t>(R.Ch[0].BaseCount)) + DWordToHex(static_cast<uint32_t>(R.Ch[1].BaseCount));
}

std::string MemTimeText(TDateTime Time) {
  const auto bits = std::bit_cast<uint64_t>(Time);
  std::string text;
  for (size_t k = 0; k < 8; ++k) text += ByteToHex(static_cast<uint8_t>(bits >> (8 * k)));
  return text;
}
