// The answer mapping: after every data cycle the answer lines of the cycle
// become the named values of SendToClient through the answer sections of
// tpSistem.cfg, and the indicator panels get their display requests.
//
// A mapping line names a channel and a kind ("T1=1 Ix 4 20 0 100"); the
// model's table gives the answer word for that pair, and the scaled kinds
// turn the word into a value between the bounds that follow.
#include <algorithm>
#include <span>
#include <utility>

#include "exchange/CounterValues.h"
#include "exchange/FelLam.h"
#include "platform/Codec.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

using namespace sistem;

namespace {

// The answer lines of each model kept for the window.
constexpr int kLastAnswerLines = 10;
// The display values of an indicator panel; the last one is always "0".
constexpr size_t kDisplayValues = 64;

// What a model's table gives for a channel and a kind.
struct TAnswerWord {
  // MapByTable handles each kind by appending the answer word, the scaled value, "err", or nothing
  // to the output list.
  enum TKind : uint8_t {
    None,     // the line yields nothing
    Err,      // the line yields "err"
    Plain,    // the answer word
    Scaled,   // the answer word scaled by the bounds of the line
    Junction, // the cold-junction temperature of the line's source
    Frequency // a counter's frequency: its "no frequency" mark yields nothing
  };
  TKind Kind = None;
  // Word number in the answer line. Word 1 is the model and word 2 the module number, as in
  // AnswerKey, so data starts at 3. Unused for None, Err and Junction.
  int Index = 0;
};

// The channel as the number written exactly ("1", not "01"), within 1..high.
int Channel(std::string_view word, int high) {
  // Returns 0 for "no valid channel": "07", "0", "1a" and anything above `high` all give 0.
  if (word.empty() || word.size() > 2 || word.front() == '0') return 0;
  int n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= high ? n : 0;
}

TAnswerWord At(int index, TAnswerWord::TKind kind = TAnswerWord::Plain) { return {kind, index}; }
constexpr TAnswerWord kErr{TAnswerWord::Err, 0};
constexpr TAnswerWord kNone{};

// ---- The answer-word tables --------------------------------------------------------

TAnswerWord Rp8aWord(std::string_view ch, std::string_view kind) {
  // Channels 1..3: Ix at words 3..5, scaled; Rsh at words 6..8, so channel 2 Rsh reads word 7.
  const int c = Channel(ch, 3);
  if (c == 0) return kErr;
  if (kind == "Ix") return At(c + 2, TAnswerWord::Scaled);
  if (kind == "Rsh") return At(c + 5);
  return kErr;
}

TAnswerWord Rp8jWord(std::string_view ch, std::string_view kind) {
  const int c = Channel(ch, 6);
  return c != 0 && kind == "Ix" ? At(c + 2, TAnswerWord::Scaled) : kErr;
}

// Ix covers channels 1..16 at words 3..18. Only channels 1 and 9 have an Rsh word, at 19 and 20.
TAnswerWord Rp8hWord(std::string_view ch, std::string_view kind) {
  const int c = Channel(ch, 16);
  if (c != 0 && kind == "Ix") return At(c + 2, TAnswerWord::Scaled);
  if (kind == "Rsh" && c == 1) return At(19);
  if (kind == "Rsh" && c == 9) return At(20);
  return kErr;
}

TAnswerWord Rp6aWord(std::string_view ch, std::string_view kind) {
  const int c = Channel(ch, 3);
  return c != 0 && kind == "Ux" ? At(c + 2, TAnswerWord::Scaled) : kErr;
}

TAnswerWord Rp6hWord(std::string_view ch, std::string_view kind) {
  const int c = Channel(ch, 6);
  return c != 0 && kind == "Ux" ? At(c + 2, TAnswerWord::Scaled) : kErr;
}

// Channel 1 is an RTD with words 3..5. Channels 3..6 have an Ux/Tx pair each at words 2c and 2c+1,
// so channel 4 gives Ux 8 and Tx 9. Channel 2 always gives "err".
TAnswerWord Rp3aWord(std::string_view ch, std::string_view kind) {
  const int c = Channel(ch, 7);
  if (c == 1 && kind == "Tx") return At(3);
  if (c == 1 && kind == "Rx") return At(4);
  if (c == 1 && kind == "R100") return At(5);
  if (c >= 3 && c <= 6 && kind == "Ux") return At(2 * c, TAnswerWord::Scaled);
  if (c >= 3 && c <= 6 && kind == "Tx") return At(2 * c + 1);
  if (c == 7 && kind == "T0") return At(0, TAnswerWord::Junction);
  return kErr;
}

// Channels 1..6 have their Ux/Tx pair at words 2c+1 and 2c+2, so channel 1 gives words 3 and 4 and
// channel 6 gives 13 and 14.
TAnswerWord Rp3hWord(std::string_view ch, std::string_view kind) {
  const int c = Channel(ch, 7);
  if (c >= 1 && c <= 6 && kind == "Ux") return At(2 * c + 1, TAnswerWord::Scaled);
  if (c >= 1 && c <= 6 && kind == "Tx") return At(2 * c + 2);
  if (c == 7 && kind == "T0") return At(0, TAnswerWord::Junction);
  return kErr;
}

TAnswerWord Rp2hWord(std::string_view ch, std::string_view kind) {
  const int c = Channel(ch, 2);
  if (c == 1 && kind == "Tx") return At(3);
  if (c == 1 && kind == "Rx") return At(4);
  if (c == 1 && kind == "R100") return At(5);
  if (c == 2 && kind == "Ix") return At(6, TAnswerWord::Scaled);
  if (c == 2 && kind == "Rsh") return At(7);
  // Unlike most tables, an unknown channel or kind here yields nothing instead of "err".
  return kNone;
}

// Channel and kind of each answer word of the dual-channel RTD models.
struct TPairWord {
  int Channel;
  std::string_view Kind;
  int Index;
};

// An invalid channel comes back as 0, which no table row holds, so it ends in "err". Only the kind
// equal to `scaled` is scaled.
TAnswerWord PairWord(std::span<const TPairWord> table, std::string_view ch, std::string_view kind,
                     std::string_view scaled) {
  const int c = Channel(ch, 4);
  for (const TPairWord& p : table)
    if (p.Channel == c && p.Kind == kind) return At(p.Index, kind == scaled ? TAnswerWord::Scaled : TAnswerWord::Plain);
  return kErr;
}

constexpr TPairWord kRp2uWords[] = {{1, "Tx", 3},   {2, "Tx", 4},   {1, "Rx", 5},  {2, "Rx", 6},
                                    {1, "R100", 7}, {2, "R100", 8}, {2, "Ix", 9},  {2, "Rsh", 10},
                                    {1, "Tmp", 11}, {1, "TKC", 12}, {2, "TKC", 13}};
constexpr TPairWord kRp2jWords[] = {{1, "Tx", 3},   {3, "Tx", 4},   {1, "Rx", 5}, {3, "Rx", 6},
                                    {1, "R100", 7}, {3, "R100", 8}, {2, "Ix", 9}, {4, "Ix", 10}};

TAnswerWord Rp2uWord(std::string_view ch, std::string_view kind) { return PairWord(kRp2uWords, ch, kind, "Ix"); }
TAnswerWord Rp2jWord(std::string_view ch, std::string_view kind) { return PairWord(kRp2jWords, ch, kind, "Ix"); }

// Four channels in three blocks: Tx at words 3..6, Rx at 7..10, R100 at 11..14, so channel 3 Rx
// reads word 9.
TAnswerWord Rp2qWord(std::string_view ch, std::string_view kind) {
  const int c = Channel(ch, 4);
  if (c == 0) return kErr;
  if (kind == "Tx") return At(c + 2);
  if (kind == "Rx") return At(c + 6);
  if (kind == "R100") return At(c + 10);
  return kErr;
}

// The channel is not used.
TAnswerWord Rk2aWord(std::string_view, std::string_view kind) {
  // Words 14 and 15 are not mapped. A kind not in the list yields nothing.
  static constexpr std::pair<std::string_view, int> kWords[] = {
      {"HN", 3}, {"HT", 4},  {"QT", 5},  {"D1", 6}, {"D2", 7},   {"N", 8},    {"T", 9},
      {"K1", 10}, {"K2", 11}, {"F", 12}, {"QF", 13}, {"RL1", 16}, {"RL2", 17}};
  for (const auto& [k, index] : kWords)
    if (k == kind) return At(index, k == "F" ? TAnswerWord::Frequency : TAnswerWord::Plain);
  return kNone;
}

TAnswerWord Rw4aWord(std::string_view ch, std::string_view kind) {
  // The channel must be exactly "1"; any other channel or kind yields nothing.
  if (ch != "1") return kNone;
  if (kind == "I") return At(3);
  if (kind == "R") return At(4);
  return kNone;
}

TAnswerWord Rw9hWord(std::string_view ch, std::string_view kind) {
  if (ch != "1") return kNone;
  if (kind == "Nx") return At(3);
  if (kind == "Tx") return At(4);
  if (kind == "Fx") return At(5);
  return kNone;
}

// ---- Scaling ------------------------------------------------------------------------

std::string Scale(std::string_view word, std::string_view fields, TScaleGroup group, char sep) {
  // A word that does not parse is scaled as 0. When ScaleValue gives nothing, the raw word is
  // kept.
  double x = platform::ParseReal(word, sep).value_or(0.0);
  return ScaleValue(x, fields, group, sep).value_or(std::string(word));
}

// Folds ASCII letters only and leaves other bytes as they are.
std::string Lower(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Answer lines and section headers both go through this key, so "Rp8a 3" and "rp8a 3" match.
std::string AnswerKey(std::string_view model, std::string_view number) {
  std::string key = Lower(model);
  key += ' ';
  key += Lower(number);
  return key;
}

void Append(platform::TStringList& out, std::string_view name, std::string_view value) {
  std::string line;
  line.reserve(name.size() + 1 + value.size());
  line += name;
  line += '=';
  line += value;
  out.Add(std::move(line));
}

// Keeps at most kLastAnswerLines entries by removing the oldest.
void KeepLast(platform::TStringList& list, const std::string& line) {
  list.Add(line);
  while (list.Count() > kLastAnswerLines) list.Delete(0);
}

}  // namespace

// A model's table of answer words and its scaling group.
struct TFelLam::TModelTable {
  TAnswerWord (*WordOf)(std::string_view Channel, std::string_view Kind);
  TScaleGroup Group;
  // Channel 1 Tx feeds the cold-junction source of its name.
  bool FeedsJunction;
};

// ---- The pass ------------------------------------------------------------------------

void TFelLam::MapAnswers() {
  // SendToClient is rebuilt every cycle. Its first line is the date and time, which MapRz2c skips
  // by starting at index 1.
  const TDateTime now = platform::Now();
  SendToClient.Clear();
  SendToClient.Add(platform::FormatDate(now) + " " + platform::FormatTime(now));
  // Rw9h sections write here instead of SendToClient.
  Rw9hOutData.Clear();

  // Indexes this cycle's answers by model and number. try_emplace keeps the first line when two
  // share a key.
  AnswerIndex.clear();
  for (int i = 0; i < LastCycleLines.Count(); ++i)
    AnswerIndex.try_emplace(AnswerKey(Word(LastCycleLines[i], 1), Word(LastCycleLines[i], 2)), i);

  // A section is mapped at its "]"; a "[" inside an open section starts
  // nothing, and the lines of a section still open at the end are dropped.
  TSection section;
  bool open = false;
  for (const std::string& line : CfgSistem.Lines()) {
    // Comment lines are skipped even inside a section.
    if (IsComment(line)) continue;
    if (IsOpen(line)) {
      open = true;
    } else if (IsClose(line)) {
      // At least a header line and one mapping line are needed. Lines[0] is the first line after
      // the "[", and it holds the model and the module number.
      if (open && section.size() >= 2) MapSection(section);
      section.clear();
      open = false;
    } else if (open) {
      section.push_back(line);
    }
  }

  // Runs after all sections so the panels see this cycle's values.
  MapRz2c();
  for (const std::string& line : LastCycleLines.Lines()) {
    const std::string_view model = Word(line, 1);
    // These model comparisons are case-sensitive, unlike AnswerKey.
    if (model == "Rw4a") KeepLast(LastRw4aLines, line);
    else if (model == "Rw9h") KeepLast(LastRw9hLines, line);
  }
}

void TFelLam::MapSection(const TSection& Lines) {
  using TRoutine = void (TFelLam::*)(const TSection&, platform::TStringList&);
  static constexpr std::pair<std::string_view, TRoutine> kRoutines[] = {
      {"rp8a", &TFelLam::MapRp8a}, {"rp8j", &TFelLam::MapRp8j}, {"rp8h", &TFelLam::MapRp8h},
      {"rp6a", &TFelLam::MapRp6a}, {"rp6h", &TFelLam::MapRp6h}, {"rp3a", &TFelLam::MapRp3a},
      {"rp3h", &TFelLam::MapRp3h}, {"rp2h", &TFelLam::MapRp2h}, {"rp2u", &TFelLam::MapRp2u},
      {"rp2j", &TFelLam::MapRp2j}, {"rp2q", &TFelLam::MapRp2q}, {"rs2a", &TFelLam::MapRs2a},
      {"rk2a", &TFelLam::MapRk2a}, {"rk2h", &TFelLam::MapRk2h}, {"rk2j", &TFelLam::MapRk2j},
      {"rw4a", &TFelLam::MapRw4a}};
  // A model absent from this list and not rw9h is skipped without output.
  const std::string model = Lower(Word(Lines[0], 1));
  if (model == "rw9h") {
    MapRw9h(Lines, Rw9hOutData);
    return;
  }
  for (const auto& [code, routine] : kRoutines) {
    if (code == model) {
      (this->*routine)(Lines, SendToClient);
      return;
    }
  }
}

// ---- One section ----------------------------------------------------------------------

std::optional<std::string> TFelLam::SectionAnswer(const TSection& Lines, platform::TStringList& Out) {
  const auto found = AnswerIndex.find(AnswerKey(Word(Lines[0], 1), Word(Lines[0], 2)));
  // With no answer this cycle, the section's names get no line at all.
  if (found == AnswerIndex.end()) return std::nullopt;
  std::string answer = LastCycleLines[found->second];
  // An "err" in word 3 gives every mapping line of the section the text ErrorWords builds, and the
  // caller then stops.
  if (Lower(Word(answer, 3)) == "err") {
    const std::string words = ErrorWords(answer);
    for (size_t i = 1; i < Lines.size(); ++i) Append(Out, NameOf(Lines[i]), words);
    return std::nullopt;
  }
  // Every '.' becomes DecSep so the words parse with the station's decimal mark.
  std::replace(answer.begin(), answer.end(), '.', DecSep);
  return answer;
}

// A line without a name yields empty fields. A repeated name reuses the fields of its first line
// in the section; the search stops at I, so a first occurrence uses its own value.
std::string TFelLam::SectionFields(const TSection& Lines, size_t I) const {
  if (!HasName(Lines[I])) return {};
  const std::string_view name = NameOf(Lines[I]);
  size_t first = 1;
  while (first < I && !(HasName(Lines[first]) && SameName(NameOf(Lines[first]), name))) ++first;
  std::string fields(ValueOf(Lines[first]));
  std::replace(fields.begin(), fields.end(), '.', DecSep);
  return fields;
}

void TFelLam::MapByTable(const TSection& Lines, platform::TStringList& Out, const TModelTable& Table) {
  const std::optional<std::string> answer = SectionAnswer(Lines, Out);
  if (!answer) return;
  for (size_t i = 1; i < Lines.size(); ++i) {
    const std::string_view name = NameOf(Lines[i]);
    const std::string fields = SectionFields(Lines, i);
    // Fields are channel, kind, then the bounds or the cold-junction source name.
    const std::string_view channel = Word(fields, 1), kind = Word(fields, 2);
    const TAnswerWord w = Table.WordOf(channel, kind);
    switch (w.Kind) {
      case TAnswerWord::None:
        break;
      case TAnswerWord::Err:
        Append(Out, name, "err");
        break;
      case TAnswerWord::Plain: {
        const std::string_view word = Word(*answer, w.Index);
        // A channel 1 Tx value is also stored under its name in ColdJunctions when such an entry
        // exists. A T0 line reads whatever value the entry holds when it is mapped, so the result
        // depends on section order in tpSistem.cfg.
        if (Table.FeedsJunction && channel == "1" && kind == "Tx") {
          const int source = IndexOfName(ColdJunctions, name);
          if (source >= 0) ColdJunctions[source] = std::string(name) + "=" + std::string(word);
        }
        Append(Out, name, word);
        break;
      }
      case TAnswerWord::Scaled:
        Append(Out, name, Scale(Word(*answer, w.Index), fields, Table.Group, DecSep));
        break;
      case TAnswerWord::Frequency: {
        // The driver's first read after opening has no earlier counts to
        // compare with: the engine keeps the frequency of the cycle before.
        const std::string_view word = Word(*answer, w.Index);
        // Only values above kNoFrequency are appended; otherwise the name gets no line this cycle.
        if (platform::ParseReal(word, DecSep).value_or(0) > kNoFrequency) Append(Out, name, word);
        break;
      }
      case TAnswerWord::Junction: {
        // Word 3 of the fields names the source. An unknown source gives "err".
        const int source = IndexOfName(ColdJunctions, Word(fields, 3));
        if (source < 0) {
          Append(Out, name, "err");
          break;
        }
        const std::string_view value = ValueOf(ColdJunctions[source]);
        Append(Out, name, value);
        // -300 makes an unparseable value fail the check below, so SetColdJunction gets only
        // temperatures above -273 and a numeric module number.
        const double t = platform::ParseReal(value, DecSep).value_or(-300.0);
        const std::optional<int32_t> number = platform::ParseInt(Word(Lines[0], 2));
        if (t > -273.0 && number) SetColdJunction(std::string(Word(Lines[0], 1)), *number, t);
        break;
      }
    }
  }
}

void TFelLam::MapRp8a(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp8aWord, TScaleGroup::A, false});
}
void TFelLam::MapRp8j(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp8jWord, TScaleGroup::B, false});
}
void TFelLam::MapRp8h(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp8hWord, TScaleGroup::A, false});
}
void TFelLam::MapRp6a(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp6aWord, TScaleGroup::B, false});
}
void TFelLam::MapRp6h(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp6hWord, TScaleGroup::B, false});
}
void TFelLam::MapRp3a(const TSection& Lines, platform::TStringList& Out) {
  // Rp3a and Rp2h are the two tables that feed cold-junction sources.
  MapByTable(Lines, Out, {Rp3aWord, TScaleGroup::B, true});
}
void TFelLam::MapRp3h(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp3hWord, TScaleGroup::B, false});
}
void TFelLam::MapRp2h(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp2hWord, TScaleGroup::A, true});
}
void TFelLam::MapRp2u(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp2uWord, TScaleGroup::B, false});
}
void TFelLam::MapRp2j(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp2jWord, TScaleGroup::B, false});
}
void TFelLam::MapRp2q(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rp2qWord, TScaleGroup::B, false});
}
void TFelLam::MapRk2a(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rk2aWord, TScaleGroup::B, false});
}
void TFelLam::MapRw4a(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rw4aWord, TScaleGroup::B, false});
}
void TFelLam::MapRw9h(const TSection& Lines, platform::TStringList& Out) {
  MapByTable(Lines, Out, {Rw9hWord, TScaleGroup::B, false});
}

// Digital ports: words 3 to 6 are the four port bytes; a mapping line "P1 3"
// or "P1 3 1" yields bit 3 of port 1, the latter inverted.
void TFelLam::MapRs2a(const TSection& Lines, platform::TStringList& Out) {
  const std::optional<int32_t> number = ModuleNumber(Lines[0]);
  // Without a numeric module number or an existing Rs2a slot, the section produces no output.
  if (!number || !Rs2a[static_cast<size_t>(*number)]) return;
  TRs2a& r = *Rs2a[static_cast<size_t>(*number)];
  const std::optional<std::string> answer = SectionAnswer(Lines, Out);
  if (!answer) return;
  for (size_t k = 0; k < 4; ++k) {
    // Words 3..6 are ports 0..3. A byte that does not parse keeps its previous value.
    const std::optional<int32_t> byte = platform::ParseInt(Word(*answer, static_cast<int>(k) + 3));
    if (byte) r.PortsIn[k] = static_cast<uint8_t>(*byte);
  }
  if (Word(Lines[0], 3) == "1") {
    // Ports 2 and 3 of this module are wired inverted.
    r.PortsIn[2] = static_cast<uint8_t>(~r.PortsIn[2]);
    // Port 2 is inverted whole, port 3 only in the bit of value 64.
    r.PortsIn[3] ^= 64;
  }
  // Ports 0 and 1 are echoed in the next request.
  r.PortsOut[0] = r.PortsIn[0];
  r.PortsOut[1] = r.PortsIn[1];
  for (size_t i = 1; i < Lines.size(); ++i) {
    const std::string fields = SectionFields(Lines, i);
    // Bit numbers are 1..8. An invalid one skips the line.
    const int bit = Channel(Word(fields, 2), 8);
    if (bit == 0) continue;
    const std::string_view port = Word(fields, 1);
    // Only "P0".."P3" select a port; any other name reads port 0. Example: PortsIn[1] = 5 with "P1
    // 3" gives (5 >> 2) & 1 = 1, so "1"; "P1 3 1" gives "0".
    const size_t p = port.size() == 2 && port[0] == 'P' && port[1] >= '0' && port[1] <= '3' ? port[1] - '0' : 0;
    const bool set = (r.PortsIn[p] >> (bit - 1) & 1) != 0;
    Append(Out, NameOf(Lines[i]), set != (Word(fields, 3) == "1") ? "1" : "0");
  }
}

// Q-factor modules: the values follow their tags in the answer line.
void TFelLam::MapRk2j(const TSection& Lines, platform::TStringList& Out) {
  const std::optional<std::string> answer = SectionAnswer(Lines, Out);
  if (!answer) return;
  for (size_t i = 1; i < Lines.size(); ++i) {
    const std::string fields = SectionFields(Lines, i);
    const std::string_view channel = Word(fields, 1), kind = Word(fields, 2);
    // Only channels 1 and 2 with kind Q or QZ are mapped, for tags Q1=, QZ1=, Q2= and QZ2=; other
    // lines are skipped.
    if ((channel != "1" && channel != "2") || (kind != "Q" && kind != "QZ")) continue;
    const std::string tag = std::string(kind) + std::string(channel) + "=";
    size_t pos = answer->find(tag);
    std::string_view value;
    if (pos != std::string::npos) {
      // The value starts after the blanks following the tag and runs to the next blank or the end.
      // A missing tag still appends an empty value.
      pos = answer->find_first_not_of(' ', pos + tag.size());
      if (pos != std::string::npos) value = std::string_view(*answer).substr(pos, answer->find(' ', pos) - pos);
    }
    Append(Out, NameOf(Lines[i]), value);
  }
}

// ---- Indicator panels ----------------------------------------------------------------

void TFelLam::MapRz2c() {
  std::unordered_map<std::string, std::string_view> values;
  for (TRz2c& r : Rz2c) {
    // A panel sends only on every Every-th cycle. Counter counts up to Every and then restarts
    // from 0.
    if (r.Names.empty() || r.Every < 1) continue;
    if (++r.Counter != r.Every) continue;
    r.Counter = 0;
    // Built once per pass and only when some panel is due. The views point into SendToClient,
    // which is not changed while they are used. The first occurrence of a name wins.
    if (values.empty()) {
      for (int i = 1; i < SendToClient.Count(); ++i)
        values.try_emplace(platform::UpperCase(NameOf(SendToClient[i])), ValueOf(SendToClient[i]));
    }
    std::array<std::string, kDisplayValues> texts;
    texts.fill("0");
    // At most 63 names are shown, so the last display value stays "0". A name not found this cycle
    // also shows "0".
    for (size_t k = 0; k < std::min(r.Names.size(), kDisplayValues - 1); ++k) {
      const auto found = values.find(platform::UpperCase(r.Names[k]));
      if (found == values.end()) continue;
      // Shown with three decimals; a value that does not parse shows as 0.
      texts[k] = platform::FormatFixed(platform::ParseReal(found->second, DecSep).value_or(0.0), 3, DecSep);
    }
    SendRz2c(r, texts);
  }
}
