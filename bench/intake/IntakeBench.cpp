// One metering cycle from a packet of named values: the intake reads every
// expected name by searching the packet, so its cost grows with the number of
// lines and with the packet's length. Measured at 13 lines with own sensors,
// on a packet of the expected names alone and on one padded with as many
// names the engine does not read (other modules' values of the mapping).
// Beside the least such a cycle needs: every value of the packet read with
// std::from_chars in one pass, the metering formulas in plain loops and the
// print records saved as the cycle saves them (bench/support/PlainFiles.h).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/Floor.h"
#include "bench/support/PlainFiles.h"
#include "bench/support/PlainMetering.h"
#include "engine/FileNames.h"
#include "engine/QenCalcA.h"

namespace {

// Every "name=value" line's value, in one pass.
std::size_t PlainIntake(std::string_view packet, std::vector<double>& values) {
  std::size_t n = 0;
  for (std::size_t at = packet.find('='); at != std::string_view::npos && n < values.size();
       at = packet.find('=', at + 1)) {
    std::from_chars(packet.data() + at + 1, packet.data() + packet.size(), values[n++]);
  }
  return n;
}


std::string FullPacket(int padding) {
  std::string p = "15.01.2026 10:00:00\r\nTT=12.5\r\nPT=0.45\r\nPTIN=0.6\r\nPTOUT=0.4\r\n";
  for (int n = 1; n <= 13; ++n) {
    const std::string k = std::to_string(n);
    p += "FE" + k + "_N=1234\r\nFE" + k + "_T=5.002\r\nPT" + k + "=0.51\r\nTT" + k + "=13.25\r\n";
  }
  p += "DT1_F=1000\r\nDTE1=14.5\r\nDT2_F=800\r\nDTE2=15\r\nVT1=1.1\r\nVD1=2.2\r\nVQ1=3.3\r\nVT2=4.4\r\n"
       "VD2=5.5\r\nVQ2=6.6\r\nTT13=16\r\nPT13=0.3\r\nFT13=7\r\nQFT13=10\r\nBS13=0\r\nQT13_h=0\r\n"
       "QT13_l=0\r\nTT13_l=0\r\nLSH=0\r\nAS_work=1\r\nUPS_bad=1\r\nG_h=0\r\ndP_h=0\r\nDT1_DT2=0\r\n"
       "VT1_VT2=0\r\nGOST=1\r\nTRADE=0\r\nWATER_A=0.5\r\nWATER_B=0.6\r\nSERA_A=1.2\r\nSERA_B=1.3\r\nLC=0\r\n";
  for (int i = 0; i < padding; ++i) p += "AI" + std::to_string(i) + "=12.345 mA\r\n";
  return p;
}

void BM_Cycle(benchmark::State& state) {
  TQenCalcA engine;
  for (auto& line : engine.D.CstTpr) line.OwnT = line.OwnP = 1;
  std::size_t sent = 0;
  engine.OnSendStrData = [&](QObject*, const std::string& s) { sent += s.size(); };
  const std::string packet = FullPacket(static_cast<int>(state.range(0)));
  std::vector<double> values(packet.size());
  engine.SetStrOutData(packet);
  QCoreApplication::sendPostedEvents(&engine);
  const TSavedFile records(qen::kQenOtchetBin);
  if (!records.Found()) return state.SkipWithError("no print records saved");
  RunAgainstFloor(
      state,
      [&] {
        engine.SetStrOutData(packet);
        QCoreApplication::sendPostedEvents(&engine);
      },
      [&] {
        benchmark::DoNotOptimize(PlainIntake(packet, values));
        benchmark::DoNotOptimize(PlainFormulas(engine.D, qen::kMaxTpr, 5));
        records.SavePlainly();
      });
  benchmark::DoNotOptimize(sent);
}
BENCHMARK(BM_Cycle)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
