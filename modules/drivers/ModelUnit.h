#pragma once
// The per-model unit pattern, written once for every module model.
//
// Each model has one unit object named after it (tpRp8a for the model Rp8a),
// a global of type TModelUnit<its unit description>. It holds the model's
// module list Modules[1..Count] (at most 224, in file order) and the unit
// routines: LoadCfg (reads tp<model>.cfg from CfgPath, writing its default
// text first in the sample folder), FreeAll, WriteDat (tp<model>.dat in the
// current folder for modules with Link 21), LogLines (the message sink for
// Link 22), ReportLines (the answer sink for Link 1..20 and 23) and ReInit.
//
// A unit description is a struct holding only what is the model's own:
//
//   struct TRp8aUnit {
//     using Model = TtpRp8a;                      // the driver class
//     static constexpr const char* kCode = "Rp8a";
//     static constexpr unsigned kRoutines = kHasWriteDat | kHasLogLines | kHasReInit;
//     static const std::vector<std::string> kDefaultCfg;   // UTF-8 lines
//     struct Columns { ... };                     // the columns after Адрес
//     static Columns ReadColumns(TCfgFile& f);    // read as a number stream
//     static void ApplyColumns(Model& m, const Columns& c);
//     static void Read(Model& m);                 // the exchange behind a line
//     static std::string AnswerLine(const Model& m);  // line of a module read ok
//     // with kHasWriteDat or kHasLogLines (message lines look like data lines):
//     static constexpr TDataFileRule kDataFile = TDataFileRule::AnyModule;
//     static const TFileLines kDataLines;         // header and error tails
//     static std::string DataLine(const Model& m);
//   };
//
// and, where the model needs them:
//     static void AfterOpen(Model& m);            // action once online (loading, ReInit)
//     static void ReadData(Model& m);             // the exchange behind data and message lines
//     static const TFileLines kLogLines;          // message lines of their own layout
//     static std::string LogLine(Model& m);
//     static void ReapplyColumns(Model& m, const Columns& c);  // ReInit keeps some columns
//     static constexpr bool kLinkColumn = false;  // lines without Link: Link 23
//     static constexpr bool kReopenOnReInit = true;   // ReInit identifies again
//     static bool AnswersTo(const TtpRxxx& m);    // who gets answer lines (default Link 1..20, 23)
//     static constexpr TDataFileRule kAnswerRule = TDataFileRule::OnlineModule;
//                                                 // answer lines only while such a module is online
//     static std::string ReadAnswerLine(Model& m);  // an online module's reading and line, in place
//     static std::string ReadDataLine(Model& m);    // of Read, the "Err 5" test and AnswerLine/DataLine
//
// A model whose lines come from a line builder (the counter models) gives
//     static void FormatLine(Model& m, TLineHalves& line);
// in place of Read, AnswerLine and DataLine: it reads an online module and
// builds its line in two halves, its failure line included, which all three
// routines then use as they stand. Its unit object holds the halves
// (LineHead, LineTail) and builds them for a position with FormatLine(i).
// Such a model may also give
//     static void ReportLines(TModelUnit<Unit>& unit, TAnswerSink& sink);
// where its answer lines differ from the pattern.
//
// The unit's source includes ModelUnitImpl.h, defines the description's
// statics, instantiates `template class TModelUnit<TRp8aUnit>;` and defines
// the global; its header declares both extern.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "modules/drivers/tpRxxx.h"

class TCfgFile;

// Where the units hand their answer lines (the module-line component).
class TAnswerSink {
 public:
  virtual void ReportLine(const std::string& text) = 0;

 protected:
  ~TAnswerSink() = default;
};

// The unit routines a model has besides LoadCfg, FreeAll and ReportLines.
enum TUnitRoutine : unsigned {
  kHasWriteDat = 1,
  kHasLogLines = 2,
  kHasReInit = 4,
};

// When the data file (or answer lines) are written: while a module with Link
// 21 (an answering Link) is online, or whenever the list holds one (its lines
// may then all be "Err 4" lines).
enum class TDataFileRule { OnlineModule, AnyModule };

// The fixed texts of data-file or message lines: the header (null: none) and
// what follows the module number in its error lines (the line begins with
// DataPrefix).
struct TFileLines {
  const char* Header;
  const char* Err5;
  const char* Err4;
};

// The two halves of a module's line as a line builder makes them; a line is
// LineHead followed by LineTail, and board-line status lines send it so.
struct TLineHalves {
  std::string LineHead;
  std::string LineTail;
};

namespace unit_detail {
struct TNoLineHalves {};
template <class Unit>
concept BuildsLines = requires(typename Unit::Model& m, TLineHalves& line) { Unit::FormatLine(m, line); };
}  // namespace unit_detail

// What the exchange engine sees of every model unit, to walk the models in
// its fixed order.
class TDriverUnit {
 public:
  static constexpr int32_t kMaxModules = 224;

  virtual const char* Code() const = 0;
  virtual bool Has(TUnitRoutine routine) const = 0;
  virtual int32_t GetCount() const = 0;
  // Position 1..GetCount().
  virtual TtpRxxx& Module(int32_t position) = 0;

  // 0, or -1 when a field of the file was not a number (the fault has been
  // reported through ConfigFault; the modules before it stay loaded).
  virtual int32_t LoadCfg() = 0;
  virtual void FreeAll() = 0;
  // True when tp<model>.dat was written.
  virtual bool WriteDat() = 0;
  virtual void LogLines() = 0;
  virtual void ReportLines(TAnswerSink& sink) = 0;
  // 0 when the module with that number is online afterwards, else -1.
  virtual int32_t ReInit(int32_t number) = 0;

 protected:
  ~TDriverUnit() = default;
};

template <class Unit>
class TModelUnit final
    : public TDriverUnit,
      public std::conditional_t<unit_detail::BuildsLines<Unit>, TLineHalves, unit_detail::TNoLineHalves> {
 public:
  using Model = typename Unit::Model;

  // Modules[1..Count]; entry 0 is not used.
  std::array<std::unique_ptr<Model>, kMaxModules + 1> Modules;
  int32_t Count = 0;

  const char* Code() const override { return Unit::kCode; }
  bool Has(TUnitRoutine routine) const override { return (Unit::kRoutines & routine) != 0; }
  int32_t GetCount() const override { return Count; }
  TtpRxxx& Module(int32_t position) override { return *Modules[static_cast<size_t>(position)]; }

  int32_t LoadCfg() override;
  void FreeAll() override;
  bool WriteDat() override;
  void LogLines() override;
  void ReportLines(TAnswerSink& sink) override;
  int32_t ReInit(int32_t number) override;

  // Writes the default tp<model>.cfg when it is missing from the sample folder.
  void CheckCfg();

  // Models with a line builder: reads the module at `position` (1..Count)
  // and builds LineHead and LineTail; an offline module leaves both as they
  // were.
  void FormatLine(int32_t position)
    requires unit_detail::BuildsLines<Unit>;

  // Some enabled module of the list is `wanted` (and online, by the rule).
  bool AnyModule(bool (*wanted)(const TtpRxxx&), TDataFileRule rule = TDataFileRule::AnyModule) const;
  // Some enabled module gets answer lines (Link 1..20 or 23 unless the unit
  // names its own; online where its rule asks): the condition of every
  // answer-sink routine.
  bool AnyAnswerModule() const;
};

// --- Shared by every unit (ModelUnit.cpp) ---

// The leading fields of a configuration data line after the addressing rule.
struct TCfgLineHead {
  int Line = 0;  // of the model word in the file
  int32_t Number = 0;
  int32_t Com = 0;
  int32_t Link = 0;
  int32_t Address = 0;
  int32_t Board = 1;
  int32_t Channel = 1;
  bool NoLink = false;
};

// Reads the model word and Номер, COM, [Link,] Адрес of the next data line;
// false at the end of the data (an empty word). Without a Link column the
// Link is 23. An address outside 1..14 is a configuration fault of its line
// (false too): a module there would answer for whatever module sits at the
// address its driver kept.
bool ReadLineHead(TCfgFile& f, bool linkColumn, TCfgLineHead& head);

// The addressing rule: COM 21..36 are lines 1..4 of the external board with
// the Link behind its hub; COM 5..20 are board channels; COM 1..4 serial
// ports. The module takes the position of the link of that kind and number
// (tp9171::LinkPosition), or no link when none serves it. `channel` carries
// the channel of the previous line for COM and external-board lines.
void ApplyAddressingRule(TCfgLineHead& head, int32_t& channel);

// Places a module as its configuration line says (not its number).
void PlaceModule(TtpRxxx& m, const TCfgLineHead& head);

// "Rp8a 7 Err 4" / "Rp8a 7 Err 5".
std::string AnswerErrorLine(const char* code, int32_t number, int32_t status);
// The start of a data-file line: a blank and the code, padded with blanks to
// ten characters, then the number.
std::string DataPrefix(const char* code, int32_t number);

// Writes tp<model>.dat in the current folder: an empty line, the header (if
// any) and the lines, each ending with CR LF, in Windows-1251.
bool WriteDataFile(const char* code, const char* header, const std::vector<std::string>& lines);
