#pragma once
// The front end's data cycle without a running line (TFelLam's friend): a
// mapping pass over given answer lines at a given cycle time, a cycle as the
// window sees it, the counter baselines of Priem.bin, and what the front end
// holds for the line.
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
  // A data cycle as the window sees it, with the line neither open nor
  // polling: the answer lines handed over as the worker hands them, the
  // cycle's end mapped, and the refresh that follows a cycle.
  static void ShowCycle(TFelLam& lam, const std::string& answers) {
    platform::TStringList lines;
    lines.SetText(answers);
    for (const std::string& line : lines.Lines()) cPrbr::ReportLine(line);
    {
      std::lock_guard<std::recursive_mutex> lock(lam.Lock);
      lam.LastCycleLines = lam.CycleLines;
      lam.CycleLines.Clear();
      lam.MapAnswers();
    }
    lam.Post(TFelLam::lnRefresh, 0);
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
