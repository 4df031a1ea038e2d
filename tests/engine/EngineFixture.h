#pragma once
// An engine on a clock the test sets and advances, in a hermetic folder,
// recording every event it fires.
#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "engine/QenCalcA.h"
#include "platform/Numbers.h"
#include "tests/support/TestEnv.h"

namespace enginetest {

struct EngineFixture {
  explicit EngineFixture(char separator = ',', TDateTime start = platform::EncodeDateTime(2026, 1, 15, 10, 0, 0))
      : now(start) {
    platform::SetSystemDecimalSeparator(separator);
    Restart();
  }

  // A new engine in place of the one running (the program started again), on
  // the same clock and in the same folder.
  void Restart() {
    engine = std::make_unique<TQenCalcA>(nullptr, [this] { return now; });
    engine->OnRefreshData = [this](QObject*, int v) { refresh.push_back(v); };
    engine->OnCnstChange = [this](QObject*, int v) { cnstChange.push_back(v); };
    engine->OnSendStrData = [this](QObject*, const std::string& s) { sent.push_back(s); };
  }

  // Runs every posted event (the deferred cycles) to the end.
  static void Drain() { QCoreApplication::sendPostedEvents(); }

  // Hands a packet in and runs its cycle.
  void Cycle(const std::string& packet) {
    engine->SetStrOutData(packet);
    Drain();
  }

  void Advance(double seconds) { now += seconds / 86400.0; }

  testsupport::TestEnv env;
  TDateTime now;
  std::unique_ptr<TQenCalcA> engine;
  std::vector<int> refresh;
  std::vector<int> cnstChange;
  std::vector<std::string> sent;
};

}  // namespace enginetest
