#pragma once
// Stations for the benchmarks of the large answers: every ring at a given
// number of slots (the most the engine keeps: a full station), every slot of
// every line and every print record holding measured values.
#include "engine/QenCalcA.h"
#include "platform/DateTime.h"

// Every slot of every ring, at the sizes in force, and every print record
// holding values; the slots an hour apart back from `newest`. (A station
// program started on rings whose newest slots are long past closes the
// periods owed since, and so starts on empty slots.)
inline void FillRings(TQenCalcA& e, TDateTime newest = platform::EncodeDateTime(2026, 1, 15, 10, 0, 3)) {
  for (int range = 0; range < qen::kRangeCount; ++range) {
    int k = 0;
    for (TRepSlot& slot : e.D.Ring(range)) {
      slot.Time = newest - ++k / 24.0;
      for (int line = 0; line <= qen::kMaxTpr; ++line)
        for (int v = 0; v < TRepData::kCount; ++v) slot.Line[line].Value[v] = 1000.0 / (v + 3) + line + k;
    }
  }
  for (TPrtOtch& rec : e.D.PrtOtch)
    for (int v = 0; v < TPrtOtch::kCount; ++v) rec.Value[v] = 46000 + v / 7.0;
}

// Each of the seven rings at `count` slots (1 to qen::kMaxRingSlots), all filled.
inline void FillStation(TQenCalcA& e, int count) {
  for (auto set : {&TQenCalcA::SetCntTek, &TQenCalcA::SetCntMin, &TQenCalcA::SetCntCh2, &TQenCalcA::SetCntChas,
                   &TQenCalcA::SetCntSmn, &TQenCalcA::SetCntSut, &TQenCalcA::SetCntMes})
    (e.*set)(count);
  FillRings(e);
}

// Slots of all rings together, the accumulation under way included.
inline int RingSlots(int count) { return 7 * count + 1; }
