#pragma once
// The counter values of the turbine meters' pulse modules (Rk2h). A module
// reports per channel a free-running 32-bit pulse count and the time of the
// last pulse edge in ticks; the engine needs, per data cycle, the pulses,
// the interval they took and their frequency. These come from the change of
// the two words against a baseline, which carries over a restart in
// Priem.bin (mode 1) or in the module's own memory blocks (mode 2).
//
// Answer words read here (the line of the driver, its points already the
// system separator): 3 and 4 count and edge of channel 1, 5 the tick in µs,
// 6 and 7 count and edge of channel 2, 10 and 16 the frequencies, 19 and 20
// the memory blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/SistemCfg.h"
#include "platform/DateTime.h"

// A counter's frequency word at or below this (Hz) is the driver's mark for
// a read that gave no frequency.
constexpr double kNoFrequency = -0.001;

// What one data cycle brings besides the answer line.
struct TCounterCycle {
  int32_t PriemMode = 0;  // 0 no baseline kept, 1 Priem.bin, 2 module memory
  double MaxGap = 0;      // s: the longest interval a stuck edge may claim
  TDateTime CycleTime = 0;  // the end of this cycle, after its reads
  // The end of the cycle before, before this cycle's reads (0: none).
  TDateTime CycleFrom = 0;
  // The previous values were not taken yet: the baseline stays, so the
  // next cycle reports both intervals together.
  bool NewData = false;
  char DecSep = '.';
};

// Updates the record from its module's answer line. False when the module
// yields no values this cycle (mode 2 with memory blocks that hold no
// baseline: the baseline is then taken from the answer).
bool UpdateCounters(TRk2h& R, std::string_view Answer, const TCounterCycle& Cycle);

// A record holds a baseline once a cycle took it or one was restored.
inline bool HasBaseline(const TRk2h& R) { return R.Ch[0].BaseTime >= 1.0; }

// ---- Priem.bin: one 32-byte block per record, in number order ------------------
//   0 BaseCount1, 4 BaseCount2, 8 BaseEdge1, 12 BaseEdge2 (32-bit, low byte
//   first), 16 BaseTime1, 24 BaseTime2 (IEEE doubles, low byte first)
constexpr size_t kPriemBlock = 32;

// The record's block at `offset` of `bytes` (which must hold it).
void PutPriemBlock(const TRk2h& R, std::string& Bytes, size_t Offset);
// A whole block into the record's baseline, and Restore cleared; false,
// with the record untouched, for a block that holds no baseline (a time
// that is not a date).
bool TakePriemBlock(std::string_view Block, TRk2h& R);

// ---- Module memory (mode 2) -----------------------------------------------------
// Block 1: BaseCount1 and BaseCount2 as eight upper-case hexadecimal digits
// each; block 2: the baseline's time as its eight bytes in memory order, two
// digits each.
std::string MemCountsText(const TRk2h& R);
std::string MemTimeText(TDateTime Time);
