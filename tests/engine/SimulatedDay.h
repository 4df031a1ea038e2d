#pragma once
// A station of two lines run cycle by cycle on the settable clock, one cycle
// a minute, so that days pass in a moment. Every cycle is the same: each line
// measures 1 m3 in 5 s (K-factor 1000, 1000 pulses) at 20 °C, 0 MPa and
// 850 kg/m3, so the station adds 2 m3 and 1.7 t a cycle, 120 m3 an hour.
// Each cycle also closes a minute record.
#include <string>

#include "engine/FileNames.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {

struct SimulatedDay : EngineFixture {
  // The first cycle comes one minute after `start`.
  explicit SimulatedDay(TDateTime start = platform::EncodeDateTime(2026, 1, 15, 0, 0, 30), char separator = ',')
      : EngineFixture(separator, start) {
    Setup();
  }

  TQenState& D() { return engine->D; }

  // A fresh engine (after a restart) gets the same station.
  void Setup() {
    auto& d = engine->D;
    auto& item = d.CstSum.Item;
    item[TCstSum::kCntTpr] = 2;
    item[TCstSum::kKontrTpr] = 0;
    for (auto i : {TCstSum::kDnsA, TCstSum::kDnsB, TCstSum::kVskA, TCstSum::kVskB}) item[i] = 0;
    d.Mgn.Dns[0].Value[TMgnDataDns::kRo20] = 850;
    d.Mgn.Vsk[0].Value[TMgnDataVsk::kKin] = 20;
    d.Mgn.Sum.Value[TMgnDataSum::kT] = 20;
    for (auto& k : d.KoefTpr) k.Abc[0].Value = {0, 1000, 0, 0, 1000, 0};
    d.MinCount = 0;
  }

  // One cycle a minute after the last, each line counting `pulses` in
  // `seconds` of measuring time.
  void Minute(double pulses = 1000, double seconds = 5) {
    for (int i = 0; i < 2; ++i) {
      auto& v = engine->D.Mgn.Tpr[static_cast<std::size_t>(i)].Value;
      v[TMgnDataTpr::kN] = pulses;
      v[TMgnDataTpr::kTime] = seconds;
    }
    Advance(60);
    Cycle("");
    // As the window does after every cycle of a station on its files.
    if (onFiles) engine->SaveTekRepD(qen::kQenTekRepDBin);
  }

  // The station program started at `t` on the files of its last run: the
  // engine reads them all and catches its rings up, as the window's start-up
  // has it. A run ended by a kill is followed by a start without a Stop.
  void StartAt(TDateTime t) {
    now = t;
    Restart();
    Setup();
    engine->LoadAllCst();
    Setup();
    onFiles = true;
  }
  // The program ended by its user: everything saved.
  void Stop() { engine->SaveAllCst(); }

  // Cycles a minute apart up to and including `until`.
  void RunTo(TDateTime until) {
    while (now + 60.0 / 86400 <= until + 1e-3 / 86400) Minute();
  }

  bool onFiles = false;
};

}  // namespace enginetest
