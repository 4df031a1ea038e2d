#pragma once
// The front end's data cycle without a running line (TFelLam's friend): a
// mapping pass over given answer lines at a given cycle time, and the
// counter baselines of Priem.bin.
#include <mutex>
#include <string>

#include "exchange/FelLam.h"

struct TFelLamProbe {
  static void Map(TFelLam& lam, const std::string& answers, TDateTime cycleTime = 0) {
    std::lock_guard<std::recursive_mutex> lock(lam.Lock);
    if (cycleTime != 0) lam.FCycleTime = cycleTime;
    lam.LastCycleLines.SetText(answers);
    lam.MapAnswers();
  }
  static void SavePriem(TFelLam& lam) { lam.SavePriem(); }
  static void LoadPriem(TFelLam& lam) { lam.LoadPriem(); }
};
