#pragma once
// Runs parts of TFelLam's data cycle without a running line.
#include <mutex>
#include <string>
#include <vector>

#include "exchange/FelLam.h"

struct TFelLamProbe {
  // One mapping pass over given answer lines, as after a data cycle.
  static void Map(TFelLam& lam, const std::vector<std::string>& answers) {
    std::lock_guard<std::recursive_mutex> lock(lam.Lock);
    lam.LastCycleLines.Clear();
    for (const std::string& line : answers) lam.LastCycleLines.Add(line);
    lam.MapAnswers();
  }
  // The end of the data cycle at `time` (the worker's part), then its
  // mapping pass and the values taken, as the station takes them.
  static std::string Cycle(TFelLam& lam, TDateTime time, const std::vector<std::string>& answers) {
    {
      std::lock_guard<std::recursive_mutex> lock(lam.Lock);
      lam.FCycleTime = time;
    }
    Map(lam, answers);
    return lam.ExecGet("GetStrOutData");
  }
  static void SavePriem(TFelLam& lam) { lam.SavePriem(); }
  static void LoadPriem(TFelLam& lam) { lam.LoadPriem(); }
  static TRk2h& Record(TFelLam& lam, int n) { return *lam.Rk2h[static_cast<size_t>(n)]; }
};
