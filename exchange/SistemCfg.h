#pragma once
// The system mapping file tpSistem.cfg: the records the module-line front end
// keeps for the modules it declares, and the reading of its lines.
//
// The file (left-trimmed, non-empty lines; ";" begins a comment) holds keys
// ("MINTIME=500"), module declarations ("Rs2a 3") and bracketed sections:
//   [
//   Rp8a 1                 <- the head: model code and module number
//   T1=1 Ix 4 20 0 100     <- mapping lines: name "=" value fields
//   ]
// Answer sections turn a module's answer words into named values; output
// sections turn named values of the engine into module requests.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/DateTime.h"
#include "platform/StringList.h"

// ---- Records of declared modules ------------------------------------------------

// A counter module (Rk2h): per channel the baseline of its free-running
// pulse count and edge time, and what the last interval gave (CounterValues.h).
struct TRk2h {
  struct TChannel {
    TDateTime BaseTime = 0;     // the cycle the baseline belongs to
    // The end of the cycle before the baseline's: its read came later
    // (0: not known, as for a baseline kept across a restart).
    TDateTime BaseFrom = 0;
    TDateTime NowTime = 0;      // the current cycle
    int32_t BaseCount = 0;      // pulse count of the baseline
    int32_t BaseEdge = 0;       // edge time of the baseline, ticks
    int32_t SameEdges = 0;      // cycles in a row with an unchanged edge time
    double CyclePulses = 0;     // pulses in the last interval
    double CycleInterval = 0;   // its length, s
    double CycleFreq = 0;       // its frequency, Hz
    double PrevFreq = 0;        // the frequency that bridges a counter jump
    bool ResetSeen = false;     // the module reported its reset pattern
    bool EdgeStuck = false;     // the edge time stood still for over two cycles
  };
  // The baseline still has to be taken.
  bool Restore = false;
  std::array<TChannel, 2> Ch;
};

// A discrete module: the four port bytes to send and as last read.
struct TRs2a {
  std::array<uint8_t, 4> PortsOut{};
  std::array<uint8_t, 4> PortsIn{};
  bool Changed = false;
};

// A frequency generator: the texts of its next request; R is the mode.
struct TRw9 {
  std::string Fx, Tx, Nx, Min, Max;
  std::string R = "3";
  bool Changed = false;
};

// A current setter: its value and mode.
struct TRw4 {
  std::string I;
  std::string R = "6";
  bool Changed = false;
};

// An indicator panel: the names whose values it shows, refreshed every
// Every data cycles.
struct TRz2c {
  int32_t Every = 1;
  int32_t Counter = 0;
  uint8_t Number = 0;
  std::vector<std::string> Names;
};

// A four-channel generator or setter: one selected channel is sent.
struct TRw9n {
  std::array<std::string, 4> F;
  uint8_t Number = 0;
  uint8_t Selected = 1;
  bool Changed = false;
};
struct TRw4j {
  std::array<std::string, 4> I;
  uint8_t Number = 0;
  uint8_t Selected = 1;
  bool Changed = false;
};

// Records by module number 1..100 (entry 0 unused).
constexpr int32_t kMaxSistemNumber = 100;
template <class T>
using TByNumber = std::array<std::optional<T>, kMaxSistemNumber + 1>;

// ---- Reading the lines -----------------------------------------------------------

namespace sistem {

// Word k (1-based) of a text split at runs of blanks, trimmed of control
// characters; empty past the last word and for a text beginning with ";".
std::string_view Word(std::string_view text, int k);
// Words 3 and 4 of an error answer ("Err 5").
std::string ErrorWords(std::string_view answer);

// A line "name=value": the name is the text before the first "=", the value
// the text after it. A line without "=" has an empty name and no value.
bool HasName(std::string_view line);
std::string_view NameOf(std::string_view line);
std::string_view ValueOf(std::string_view line);
// Names compared without regard to case.
bool SameName(std::string_view a, std::string_view b);
// The first line of `lines` with that name; -1 when none.
int IndexOfName(const platform::TStringList& lines, std::string_view name);

// The first line of each name of a text, names compared as SameName does,
// so that a name is found at once rather than by a scan of every line.
class TNameIndex {
 public:
  TNameIndex() = default;
  explicit TNameIndex(const platform::TStringList& lines) { Build(lines); }
  void Build(const platform::TStringList& lines);
  // As IndexOfName on the lines it was built from.
  int IndexOf(std::string_view name) const;

 private:
  std::unordered_map<std::string, int> first_;  // by the name in upper case
};

// A comment line (empty lines are not kept).
inline bool IsComment(std::string_view line) { return !line.empty() && line.front() == ';'; }
// A line whose first word is "[" (opens a section) or "]" (closes it).
inline bool IsOpen(std::string_view line) { return Word(line, 1) == "["; }
inline bool IsClose(std::string_view line) { return Word(line, 1) == "]"; }

// A module number 1..100 as word 2 of a head; nullopt otherwise.
std::optional<int32_t> ModuleNumber(std::string_view head);

// Leading blanks and control characters removed.
std::string_view TrimLeft(std::string_view text);

// How unreadable scale bounds read and when a range is degenerate.
enum class TScaleGroup : uint8_t {
  A,  // degenerate when X2 = X1; unreadable X1 and Y1 read as 1
  B   // degenerate unless X2 > X1; unreadable bounds read as 0
};
// Fields 3 to 6 of a mapping value scale a value x: X1 and X2 give the
// fraction of the range, Y1 and Y2 the value within theirs; an empty field
// or one beginning with "@" ends the bounds there. nullopt without X1 and
// X2 (the value stays as it is); else the scaled value written "%1.12g",
// with x clamped to X1 from below (there is no upper clamp).
std::optional<std::string> ScaleValue(double& x, std::string_view fields, TScaleGroup group, char sep);

}  // namespace sistem
