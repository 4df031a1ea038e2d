#pragma once
// What the counter model units share in their routines: their failure head,
// the line of the two-channel models, their answer passes, and the
// memory-block lines and their "get" answers.
//
// Included by the counter units' sources (it needs ModelUnitImpl.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "modules/drivers/ModelUnitImpl.h"
#include "modules/drivers/tpRkhh.h"

// " Rk2h    7   Err 5": a failed read of the module, in any of its lines.
std::string CounterFailureHead(const char* code, int32_t number);

// How a two-channel model writes its line.
enum class TTwoChannelForm {
  Full,      // Rk2h, Rk2j: outputs, relays, frequency 2 and the ЭМС counters
  NoMark,    // Rk2m: as Full with a blank in place of every "$"
  Flow,      // Rk2f: relays and frequency 2 only
};

// The line builder of the two-channel models: inputs, both channels and,
// where the line shows them, the ЭМС counters read; any failed read gives
// status 5 and the failure head alone. An offline module leaves the halves
// as they were.
void FormatTwoChannelLine(TtpRkhh& m, const char* code, TTwoChannelForm form, TLineHalves& line);

// An answer-sink pass of a unit with lines of its own: nothing unless some
// enabled module answers the application or a board line; every such
// module in list order gives its "Err 4" line when offline, else what
// `online`(position, module) hands to the sink. The pass ends early when
// `online` returns false.
template <class Unit, class Online>
void AnswerPass(TModelUnit<Unit>& unit, TAnswerSink& sink, Online online) {
  if (!unit.AnyAnswerModule()) return;
  for (int32_t i = 1; i <= unit.Count; ++i) {
    auto& m = *unit.Modules[static_cast<size_t>(i)];
    if (!unit_detail::AnswerLink(m)) continue;
    if (!m.GetOnLine()) {
      sink.ReportLine(AnswerErrorLine(Unit::kCode, m.GetNumber(), stOffline));
      continue;
    }
    if (!online(i, m)) return;
  }
}

// Block 1 for "mem1", 2 for "mem2"; any other name beeps and gives block 1.
int32_t MemBlock(std::string_view name);

// The line of a memory block of the module at `position`: both halves
// cleared, then for an online module the read (`read` gives the reply
// result and the block's text) as LineHead "Rk2h 7 " and LineTail " " +
// text, or status 5 and the failure head.
template <class Unit, class Read>
void BlockLine(TModelUnit<Unit>& unit, int32_t position, Read read) {
  unit.LineHead.clear();
  unit.LineTail.clear();
  auto& m = *unit.Modules[static_cast<size_t>(position)];
  if (!m.GetOnLine()) return;
  std::string text;
  if (read(m, text) < 0) {
    m.SetStatus(stFailed);
    unit.LineHead = CounterFailureHead(Unit::kCode, m.GetNumber());
    return;
  }
  m.SetStatus(stOk);
  unit.LineHead = LineStart(Unit::kCode, " ", m.GetNumber()) + " ";
  unit.LineTail = " " + text;
}

template <class Unit>
void MemLine(TModelUnit<Unit>& unit, int32_t position, std::string_view name) {
  const int32_t block = MemBlock(name);
  BlockLine(unit, position, [block](TtpRkhh& m, std::string& text) { return m.ReadMem(block, text); });
}

// A "get" request for one module's block: nothing unless some enabled
// module answers the application or a board line and `position` is one of
// the list (1..Count). The module at `position`, if it answers there, gives
// its offline line, or `answer`'s line (none when it gives nullopt).
template <class Unit, class Answer>
void GetBlock(TModelUnit<Unit>& unit, int32_t position, TAnswerSink& sink, Answer answer) {
  if (!unit.AnyAnswerModule() || position < 1 || position > unit.Count) return;
  const auto& m = *unit.Modules[static_cast<size_t>(position)];
  if (!unit_detail::AnswerLink(m)) return;
  if (!m.GetOnLine()) {
    sink.ReportLine(AnswerErrorLine(Unit::kCode, m.GetNumber(), stOffline));
    return;
  }
  if (const std::optional<std::string> line = answer()) sink.ReportLine(*line);
}

// The block's text as its answer line.
template <class Unit>
void GetMem(TModelUnit<Unit>& unit, int32_t position, std::string_view name, TAnswerSink& sink) {
  GetBlock(unit, position, sink, [&]() -> std::optional<std::string> {
    MemLine(unit, position, name);
    return unit.LineHead + unit.LineTail;
  });
}
