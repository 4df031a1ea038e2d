// The counter modules' named values: an Rk2h section maps the pulses,
// interval and frequency of each channel (CounterValues.h) and the plain
// words of its answer; and the counter baselines kept across a restart, in
// Priem.bin or in the modules' memory blocks.
#include <algorithm>

#include "exchange/CounterValues.h"
#include "exchange/FelLam.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/StationFiles.h"

using namespace sistem;

namespace {

constexpr const char* kPriemFile = platform::StationFile(platform::TFileHome::ModuleLine, "Priem.bin");

// The answer word of a plain kind for channel 1 and channel 2; 0 none.
struct TPlainWord {
  std::string_view Kind;
  int Word1, Word2;
};
constexpr TPlainWord kPlainWords[] = {{"HN", 3, 6},  {"HT", 4, 7},  {"QT", 5, 5},   {"KF", 8, 9},
                                      {"QF", 11, 11}, {"FR", 12, 13}, {"RL", 14, 15}, {"EMC", 17, 18}};

void Append(platform::TStringList& out, std::string_view name, const std::string& value) {
  out.Add(std::string(name) + "=" + value);
}

}  // namespace

bool TFelLam::UpdateRk2h(int32_t Number, std::string_view Answer) {
  if (Number < 1 || Number > kMaxSistemNumber || !Rk2h[static_cast<size_t>(Number)]) return false;
  const TCounterCycle cycle{.PriemMode = PriemMode,
                            .MaxGap = MaxGap,
                            .CycleTime = FCycleTime,
                            .CycleFrom = FCycleFrom,
                            .NewData = FNewData,
                            .DecSep = DecSep};
  return UpdateCounters(*Rk2h[static_cast<size_t>(Number)], Answer, cycle);
}

void TFelLam::MapRk2h(const TSection& Lines, platform::TStringList& Out) {
  const std::optional<int32_t> number = ModuleNumber(Lines[0]);
  if (!number) return;
  const std::optional<std::string> answer = SectionAnswer(Lines, Out);
  if (!answer || !UpdateRk2h(*number, *answer)) return;
  TRk2h& r = *Rk2h[static_cast<size_t>(*number)];
  for (size_t i = 1; i < Lines.size(); ++i) {
    const std::string fields = SectionFields(Lines, i);
    const std::string_view channel = Word(fields, 1), kind = Word(fields, 2), name = NameOf(Lines[i]);
    if (channel != "1" && channel != "2") continue;
    const bool first = channel == "1";
    TRk2h::TChannel& ch = r.Ch[first ? 0 : 1];
    if (kind == "N" || kind == "T" || kind == "F") {
      // The first cycle only takes the baseline.
      if (r.Restore) continue;
      if (kind == "N") {
        const std::string_view factor = Word(fields, 3);
        double k = 1;
        if (!factor.empty() && factor.front() != '@') k = platform::ParseReal(factor, DecSep).value_or(1);
        Append(Out, name, platform::FormatG12(ch.CyclePulses / (k != 0 ? k : 1), DecSep));
      } else if (kind == "T") {
        Append(Out, name, platform::FormatG12(ch.CycleInterval, DecSep));
      } else {
        double f = ch.CycleFreq;
        const std::optional<std::string> scaled = ScaleValue(f, fields, TScaleGroup::A, DecSep);
        ch.CycleFreq = f;
        Append(Out, name, scaled.value_or(platform::FormatG12(f, DecSep)));
      }
      continue;
    }
    const auto plain = std::find_if(std::begin(kPlainWords), std::end(kPlainWords),
                                    [&](const TPlainWord& w) { return w.Kind == kind; });
    if (plain != std::end(kPlainWords)) Append(Out, name, std::string(Word(*answer, first ? plain->Word1 : plain->Word2)));
  }
  r.Restore = false;
}

// ---- Baselines across a restart --------------------------------------------------------

void TFelLam::LoadPriem() {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  if (PriemMode != 1 || Rk2hCount <= 0) return;
  std::string bytes;
  if (platform::ReadFileWhole(platform::MapPath(PathCfg() + kPriemFile), bytes) != 0) return;
  size_t offset = 0;
  for (auto& r : Rk2h) {
    if (!r) continue;
    if (offset + kPriemBlock > bytes.size()) break;
    TakePriemBlock(std::string_view(bytes).substr(offset, kPriemBlock), *r);
    offset += kPriemBlock;
  }
}

void TFelLam::SavePriem() {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  if (Rk2hCount <= 0) return;
  if (PriemMode == 1) {
    const std::string path = platform::MapPath(PathCfg() + kPriemFile);
    // Blocks past the records, and the blocks of records that hold no
    // baseline yet, stay as the file has them; a file that cannot be read
    // is not replaced.
    std::string bytes;
    if (platform::FileExists(path) && platform::ReadFileWhole(path, bytes) != 0) return;
    size_t offset = 0;
    for (const auto& r : Rk2h) {
      if (!r) continue;
      if (HasBaseline(*r)) {
        if (bytes.size() < offset + kPriemBlock) bytes.resize(offset + kPriemBlock, '\0');
        PutPriemBlock(*r, bytes, offset);
      }
      offset += kPriemBlock;
    }
    platform::WriteFileWhole(path, bytes);
  } else if (PriemMode == 2) {
    for (size_t n = 1; n < Rk2h.size(); ++n) {
      const auto& r = Rk2h[n];
      // A module whose baseline is not known yet keeps the one in its memory.
      if (!r || !HasBaseline(*r)) continue;
      const std::string number = std::to_string(n);
      QueueCmd("Set Rk2h " + number + " mem1 " + MemCountsText(*r));
      QueueCmd("Set Rk2h " + number + " mem2 " + MemTimeText(r->Ch[0].BaseTime));
    }
  }
}
