// Files the engine writes in every cycle (the print records; the window has
// the open records written too), flushed to disk, and the password check
// that the password panel runs on every keystroke, over ten filled slots.
// Each beside the same done plainly: the same bytes written to a temporary
// file, flushed, renamed over the file and the folder flushed, with the
// system's calls alone; the key of the typed password derived once for each
// slot, by the same function and rounds.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "bench/support/Floor.h"
#include "bench/support/PlainFiles.h"
#include "engine/FileNames.h"
#include "engine/QenCalcA.h"
#include "platform/Pbkdf2.h"

namespace {

TQenCalcA& Engine() {
  static TQenCalcA engine;
  return engine;
}

// The engine's save of `file` beside the same bytes saved plainly beside it.
template <class Save>
void SaveAgainstPlain(benchmark::State& state, const char* file, Save save) {
  save();
  const TSavedFile saved(file);
  RunAgainstFloor(state, save, [&] { saved.SavePlainly(); }, 1);
  state.SetLabel(std::to_string(saved.Size()) + " B");
}

void BM_SaveOtchetFile(benchmark::State& state) {
  TQenCalcA& e = Engine();
  SaveAgainstPlain(state, qen::kQenOtchetBin, [&] { e.SaveOtchet(qen::kQenOtchetBin); });
}
BENCHMARK(BM_SaveOtchetFile)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SaveTekRepD13Lines(benchmark::State& state) {
  TQenCalcA& e = Engine();
  SaveAgainstPlain(state, qen::kQenTekRepDBin, [&] { e.SaveTekRepD(qen::kQenTekRepDBin); });
}
BENCHMARK(BM_SaveTekRepD13Lines)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_GetCheckParolTenSlotsNoMatch(benchmark::State& state) {
  TQenCalcA& e = Engine();
  for (int slot = 0; slot < TParolTable::kSlots; ++slot) e.SetChangeParol(slot, "level" + std::to_string(slot));
  // The slot's form byte and salt come before the key.
  constexpr int kSalt = 4, kKey = TParolTable::kSlotSize - 1 - kSalt;
  const std::array<unsigned char, kSalt> salt{1, 2, 3, 4};
  std::array<unsigned char, kKey> key{};
  RunAgainstFloor(
      state, [&] { benchmark::DoNotOptimize(e.GetCheckParol("wrong")); },
      [&] {
        for (int slot = 0; slot < TParolTable::kSlots; ++slot)
          platform::Pbkdf2Sha256("wrong", salt.data(), kSalt, 10000, key.data(), kKey);
        benchmark::DoNotOptimize(key.data());
      },
      1);
}
BENCHMARK(BM_GetCheckParolTenSlotsNoMatch)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
