#pragma once
// The front end's data cycle without a running line (TFelLam's friend): a
// mapping pass over given answer lines at a given cycle time, the counter
// baselines of Priem.bin, and what the front end holds for the line.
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
  // The lines of tpSistem.cfg as loaded, and the requests waiting for the line.
  static platform::TStringList Config(TFelLam& lam) {
    std::lock_guard<std::recursive_mutex> lock(lam.Lock);
    return lam.CfgSistem;
  }
  static platform::TStringList Queued(TFelLam& lam) {
    std::lock_guard<std::recursive_mutex> lock(lam.Lock);
    return lam.CmdQueue;
  }
};
