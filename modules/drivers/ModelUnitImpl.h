#pragma once
// The routines of the per-model unit pattern (ModelUnit.h). Included only by
// the units' sources, each of which instantiates it for its own model.
#include "modules/drivers/ModelUnit.h"
#include "modules/link/CfgFile.h"
#include "modules/link/tpUtils.h"

namespace unit_detail {

template <class Unit>
constexpr bool LinkColumn() {
  if constexpr (requires { Unit::kLinkColumn; }) return Unit::kLinkColumn;
  else return true;
}

template <class Unit>
constexpr bool ReopenOnReInit() {
  if constexpr (requires { Unit::kReopenOnReInit; }) return Unit::kReopenOnReInit;
  else return false;
}

template <class Unit>
void AfterOpen(typename Unit::Model& m) {
  if constexpr (requires { Unit::AfterOpen(m); }) Unit::AfterOpen(m);
}

// The exchange behind a data-file or message line: Read unless the model
// reads less for them.
template <class Unit>
void ReadData(typename Unit::Model& m) {
  if constexpr (requires { Unit::ReadData(m); }) Unit::ReadData(m);
  else Unit::Read(m);
}

// Message lines look like data lines unless the model has its own.
template <class Unit>
const TFileLines& LogTexts() {
  if constexpr (requires { Unit::kLogLines; }) return Unit::kLogLines;
  else return Unit::kDataLines;
}

template <class Unit>
std::string LogLine(typename Unit::Model& m) {
  if constexpr (requires { Unit::LogLine(m); }) return Unit::LogLine(m);
  else return Unit::DataLine(m);
}

// ReInit applies the columns as loading does unless the model keeps some.
template <class Unit>
void ReapplyColumns(typename Unit::Model& m, const typename Unit::Columns& c) {
  if constexpr (requires { Unit::ReapplyColumns(m, c); }) Unit::ReapplyColumns(m, c);
  else Unit::ApplyColumns(m, c);
}

// One data line of the configuration file: its head and the model's columns.
template <class Unit>
struct CfgLine {
  TCfgLineHead Head;
  typename Unit::Columns Columns{};
};

// Reads the data lines in order, at most 224, with the addressing rule.
template <class Unit>
class CfgReader {
 public:
  explicit CfgReader(TCfgFile& f) : f_(f) {}

  bool Next(CfgLine<Unit>& line) {
    if (read_ == TDriverUnit::kMaxModules || !ReadLineHead(f_, LinkColumn<Unit>(), line.Head)) return false;
    line.Columns = Unit::ReadColumns(f_);
    f_.Readln();
    if (f_.Failed()) return false;
    ApplyAddressingRule(line.Head, channel_);
    ++read_;
    return true;
  }

 private:
  TCfgFile& f_;
  int read_ = 0;
  int32_t channel_ = 1;
};

// Status after an opening or a re-initialisation; true when online.
template <class Unit>
bool Settle(typename Unit::Model& m) {
  if (!m.GetOnLine()) {
    m.SetStatus(stOffline);
    return false;
  }
  m.SetStatus(stOk);
  AfterOpen<Unit>(m);
  return true;
}

inline bool Link21(const TtpRxxx& m) { return m.GetLink() == 21; }
inline bool Link22(const TtpRxxx& m) { return m.GetLink() == 22; }
inline bool AnswerLink(const TtpRxxx& m) { return m.GetLink() <= 20 || m.GetLink() == 23; }

// The modules that get answer lines: Link 1..20 and 23 unless the unit
// names its own.
template <class Unit>
bool Answers(const TtpRxxx& m) {
  if constexpr (requires { Unit::AnswersTo(m); }) return Unit::AnswersTo(m);
  else return AnswerLink(m);
}

// When answer lines are given: while the list holds such a module, unless
// the unit wants one online.
template <class Unit>
constexpr TDataFileRule AnswerRule() {
  if constexpr (requires { Unit::kAnswerRule; }) return Unit::kAnswerRule;
  else return TDataFileRule::AnyModule;
}

// The answer line and the data line of an online module: it is read, and a
// failed exchange gives the "Err 5" line. A unit whose lines depend on more
// than the status builds them itself, reading included.
template <class Unit>
std::string OnlineAnswerLine(typename Unit::Model& m) {
  if constexpr (requires { Unit::ReadAnswerLine(m); }) {
    return Unit::ReadAnswerLine(m);
  } else {
    Unit::Read(m);
    return m.GetStatus() == stFailed ? AnswerErrorLine(Unit::kCode, m.GetNumber(), stFailed) : Unit::AnswerLine(m);
  }
}

// The data line (or, with Log, the message line) of an online module; a
// failed exchange gives the "Err 5" line.
template <class Unit, bool Log>
std::string OnlineDataLine(typename Unit::Model& m) {
  if constexpr (requires { Unit::ReadDataLine(m); }) {
    return Unit::ReadDataLine(m);
  } else {
    ReadData<Unit>(m);
    if (m.GetStatus() == stFailed) {
      return DataPrefix(Unit::kCode, m.GetNumber()) + (Log ? LogTexts<Unit>() : Unit::kDataLines).Err5;
    }
    if constexpr (Log) return LogLine<Unit>(m);
    else return Unit::DataLine(m);
  }
}

}  // namespace unit_detail

template <class Unit>
void TModelUnit<Unit>::CheckCfg() {
  ::CheckCfg(ModelCfgFile(Unit::kCode), Unit::kDefaultCfg);
}

template <class Unit>
int32_t TModelUnit<Unit>::LoadCfg() {
  FreeAll();
  CheckCfg();
  TCfgFile f;
  if (!f.Open(ModelCfgFile(Unit::kCode))) return 0;
  unit_detail::CfgReader<Unit> reader(f);
  unit_detail::CfgLine<Unit> line;
  while (reader.Next(line)) {
    auto m = std::make_unique<Model>();
    m->SetNumber(line.Head.Number);
    PlaceModule(*m, line.Head);
    Unit::ApplyColumns(*m, line.Columns);
    m->Open(true);
    unit_detail::Settle<Unit>(*m);
    Modules[static_cast<size_t>(++Count)] = std::move(m);
  }
  return f.Failed() ? -1 : 0;
}

template <class Unit>
void TModelUnit<Unit>::FreeAll() {
  for (int32_t i = 1; i <= Count; ++i) {
    auto& m = Modules[static_cast<size_t>(i)];
    if (m->GetOnLine()) m->Open(false);
    m.reset();
  }
  Count = 0;
}

template <class Unit>
int32_t TModelUnit<Unit>::ReInit(int32_t number) {
  if constexpr ((Unit::kRoutines & kHasReInit) == 0) return -1;
  TCfgFile f;
  if (!f.Open(ModelCfgFile(Unit::kCode))) return -1;
  unit_detail::CfgReader<Unit> reader(f);
  unit_detail::CfgLine<Unit> line;
  while (reader.Next(line)) {
    if (line.Head.Number != number) continue;
    // The module is the one carrying that number, wherever the edited file
    // now has its line.
    for (int32_t i = 1; i <= Count; ++i) {
      Model& m = *Modules[static_cast<size_t>(i)];
      if (m.GetNumber() != number) continue;
      PlaceModule(m, line.Head);
      unit_detail::ReapplyColumns<Unit>(m, line.Columns);
      if (unit_detail::ReopenOnReInit<Unit>()) m.Open(true);
      return unit_detail::Settle<Unit>(m) ? 0 : -1;
    }
    return -1;
  }
  return -1;
}

template <class Unit>
bool TModelUnit<Unit>::AnyModule(bool (*wanted)(const TtpRxxx&), TDataFileRule rule) const {
  for (int32_t i = 1; i <= Count; ++i) {
    const Model& m = *Modules[static_cast<size_t>(i)];
    if (m.GetEnabled() && wanted(m) && (rule == TDataFileRule::AnyModule || m.GetOnLine())) return true;
  }
  return false;
}

template <class Unit>
bool TModelUnit<Unit>::AnyAnswerModule() const {
  return AnyModule(unit_detail::Answers<Unit>, unit_detail::AnswerRule<Unit>());
}

template <class Unit>
void TModelUnit<Unit>::FormatLine(int32_t position)
  requires unit_detail::BuildsLines<Unit>
{
  // Tested again in the body: clang 14 (the fuzz build) instantiates a
  // member of an explicitly instantiated unit even when its constraint fails.
  if constexpr (unit_detail::BuildsLines<Unit>) Unit::FormatLine(*Modules[static_cast<size_t>(position)], *this);
}

template <class Unit>
bool TModelUnit<Unit>::WriteDat() {
  if constexpr ((Unit::kRoutines & kHasWriteDat) == 0) {
    return false;
  } else {
    if (!AnyModule(unit_detail::Link21, Unit::kDataFile)) return false;
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= Count; ++i) {
      Model& m = *Modules[static_cast<size_t>(i)];
      if (!unit_detail::Link21(m)) continue;
      if (!m.GetOnLine()) {
        lines.push_back(DataPrefix(Unit::kCode, m.GetNumber()) + Unit::kDataLines.Err4);
      } else if constexpr (unit_detail::BuildsLines<Unit>) {
        FormatLine(i);
        lines.push_back(this->LineHead + this->LineTail);
      } else {
        lines.push_back(unit_detail::OnlineDataLine<Unit, false>(m));
      }
    }
    return WriteDataFile(Unit::kCode, Unit::kDataLines.Header, lines);
  }
}

template <class Unit>
void TModelUnit<Unit>::LogLines() {
  if constexpr ((Unit::kRoutines & kHasLogLines) != 0) {
    if (!AnyModule(unit_detail::Link22)) return;
    const TFileLines& texts = unit_detail::LogTexts<Unit>();
    LogMsg("");
    if (texts.Header != nullptr) LogMsg(texts.Header);
    for (int32_t i = 1; i <= Count; ++i) {
      Model& m = *Modules[static_cast<size_t>(i)];
      if (!unit_detail::Link22(m)) continue;
      if (!m.GetOnLine()) {
        LogMsg(DataPrefix(Unit::kCode, m.GetNumber()) + texts.Err4);
      } else if constexpr (unit_detail::BuildsLines<Unit>) {
        FormatLine(i);
        LogMsg(this->LineHead + this->LineTail);
      } else {
        LogMsg(unit_detail::OnlineDataLine<Unit, true>(m));
      }
    }
  }
}

template <class Unit>
void TModelUnit<Unit>::ReportLines(TAnswerSink& sink) {
  if constexpr (requires { Unit::ReportLines(*this, sink); }) {
    Unit::ReportLines(*this, sink);
  } else {
    if (!AnyAnswerModule()) return;
    for (int32_t i = 1; i <= Count; ++i) {
      Model& m = *Modules[static_cast<size_t>(i)];
      if (!unit_detail::Answers<Unit>(m)) continue;
      if (!m.GetOnLine()) {
        sink.ReportLine(AnswerErrorLine(Unit::kCode, m.GetNumber(), stOffline));
      } else if constexpr (unit_detail::BuildsLines<Unit>) {
        FormatLine(i);
        sink.ReportLine(this->LineHead + this->LineTail);
      } else {
        sink.ReportLine(unit_detail::OnlineAnswerLine<Unit>(m));
      }
    }
  }
}
