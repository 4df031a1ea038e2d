// The mimic diagram's block of named values: the station's state each cycle
// as "KEY=value" lines. The outside reader takes the keys exactly as written
// here, the two water-content keys without "=" included.
#include "engine/QenCalcA.h"
#include "engine/SectionLines.h"
#include "platform/Numbers.h"

namespace {

using qen::AppendLine;

// Picks how AppendValue writes a value after its key: kInt as a whole number truncated by a cast
// to long long, kReal through AppendG12 with the station's decimal separator, kAlarm as "=1" for
// any nonzero value and "=0" for zero.
enum class TKind { kInt, kReal, kAlarm };

// One line: the key, then an integer, a real, or (an alarm) "=1" / "=0".
struct TMimicLine {
  // Written exactly as given, directly before the value. Integer and real keys carry their own
  // "=", alarm keys do not because AppendValue adds it, and WATER_A and WATER_B are reals with no
  // "=", so their value follows the key at once.
  const char* Key;
  TKind Kind;
  // Every kind comes back as a double: integers and the booleans of the alarm checks are widened,
  // and AppendValue turns them back. The lambdas in the tables capture nothing, so they convert to
  // plain function pointers and the tables can stay constexpr.
  double (*Get)(const TQenCalcA&);
};

using E = const TQenCalcA&;
using Mem = TFlagAlarmCom::MemByte;

// An edge memory of the alarm checks.
bool MemSet(E e, int mem) { return e.D.FlagAlarmCom.Mem[static_cast<std::size_t>(mem)] != 0; }

// One output line per entry, written in table order by GetNewStrMgnDataQen, so reordering the
// entries reorders the block the reader receives.
constexpr TMimicLine kStationLines[] = {
    {"KODPAROL=", TKind::kInt, [](E e) -> double { return e.D.KodParol; }},
    {"BS13=", TKind::kInt, [](E e) -> double { return e.GetMgnKontBkk(TMgnKontBkk::kBS13); }},
    {"QT13_h=", TKind::kInt, [](E e) -> double { return e.GetMgnKontBkk(TMgnKontBkk::kQT13h); }},
    {"QT13_l=", TKind::kInt, [](E e) -> double { return e.GetMgnKontBkk(TMgnKontBkk::kQT13l); }},
    {"TT13_l=", TKind::kInt, [](E e) -> double { return e.GetMgnKontBkk(TMgnKontBkk::kTT13l); }},
    {"LSH=", TKind::kInt, [](E e) -> double { return e.GetMgnKontBkk(TMgnKontBkk::kLSH); }},
    {"HEAT=", TKind::kInt, [](E e) -> double { return e.GetMgnKontBkk(TMgnKontBkk::kHEAT); }},
    {"ROTATE=", TKind::kInt, [](E e) -> double { return e.GetMgnKontBkk(TMgnKontBkk::kROTATE); }},
    {"DOOR=", TKind::kInt, [](E e) -> double { return e.GetMgnKontBkk(TMgnKontBkk::kDOOR); }},
    {"BIL_WORKED=", TKind::kInt, [](E e) -> double { return e.GetMgnKontQen(TMgnKontQen::kBil); }},
    {"BIK_WORKED=", TKind::kInt, [](E e) -> double { return e.GetMgnKontQen(TMgnKontQen::kBkk); }},
    {"GAZ_h=", TKind::kInt, [](E e) -> double { return e.GetMgnKontQen(TMgnKontQen::kGas); }},
    {"DPMAX=", TKind::kInt, [](E e) -> double { return e.GetMgnKontQen(TMgnKontQen::kDifP); }},
    {"NUMQEN=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kStation); }},
    {"KONTRTPR=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kKontrTpr); }},
    {"FLDNSA=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kDnsA); }},
    {"FLDNSB=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kDnsB); }},
    {"FLVSKA=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kVskA); }},
    {"FLVSKB=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kVskB); }},
    {"FLPT13=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kBkkP); }},
    {"FLTT13=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kBkkT); }},
    {"FLFT13=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kBkkQ); }},
    {"MAXIMPPRB=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kSamples); }},
    {"MASTERDNS=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kLeadDns); }},
    {"MASTERVSK=", TKind::kInt, [](E e) -> double { return e.GetCstSum(TCstSum::kLeadVsk); }},
    // Pulses given in the batch, rounded as the system rounds.
    {"MADEIMPPRB=", TKind::kInt,
     [](E e) -> double { return static_cast<double>(platform::RoundHalfEven(e.GetMgnDataPrb(1))); }},
    {"LC=", TKind::kInt, [](E e) -> double { return e.D.LastLC; }},
    {"FINAL=", TKind::kInt, [](E e) -> double { return e.D.LastFINAL; }},
    {"TT13=", TKind::kReal, [](E e) { return e.GetMgnComBkk(0); }},
    {"PT13=", TKind::kReal, [](E e) { return e.GetMgnComBkk(1); }},
    {"FT13=", TKind::kReal, [](E e) { return e.GetMgnComBkk(9); }},
    {"QFT13=", TKind::kReal, [](E e) { return e.GetMgnComBkk(4); }},
    {"QFT13_QV=", TKind::kReal, [](E e) { return e.GetMgnComBkk(2); }},
    {"QFT13_PRC=", TKind::kReal, [](E e) { return e.GetMgnComBkk(3); }},
    // Memories 1..3 are never set by the alarm checks; they are read all the same.
    {"ALARM_PT13", TKind::kAlarm, [](E e) -> double { return MemSet(e, 0) || MemSet(e, 1); }},
    {"ALARM_TT13", TKind::kAlarm,
     [](E e) -> double { return MemSet(e, Mem::kMemBkkTHigh) || MemSet(e, Mem::kMemBkkTLow); }},
    {"ALARM_QFT13_QV", TKind::kAlarm, [](E e) -> double { return MemSet(e, 2) || MemSet(e, 3); }},
    {"WATER_A", TKind::kReal, [](E e) { return e.D.WaterA; }},
    {"WATER_B", TKind::kReal, [](E e) { return e.D.WaterB; }},
    {"SERA_A=", TKind::kReal, [](E e) { return e.D.SeraA; }},
    {"SERA_B=", TKind::kReal, [](E e) { return e.D.SeraB; }},
    {"TT=", TKind::kReal, [](E e) { return e.GetMgnDataSum(0); }},
    {"PT=", TKind::kReal, [](E e) { return e.GetMgnDataSum(1); }},
    {"PTIN=", TKind::kReal, [](E e) { return e.GetMgnDataSum(11); }},
    {"PTOUT=", TKind::kReal, [](E e) { return e.GetMgnDataSum(12); }},
    {"DPQEN=", TKind::kReal, [](E e) { return e.GetMgnDataSum(13); }},
    {"VSK=", TKind::kReal, [](E e) { return e.GetMgnDataSum(2); }},
    {"DNS=", TKind::kReal, [](E e) { return e.GetMgnDataSum(3); }},
    {"D20=", TKind::kReal, [](E e) { return e.GetMgnDataSum(4); }},
    {"QV=", TKind::kReal, [](E e) { return e.GetMgnDataSum(5); }},
    {"QM=", TKind::kReal, [](E e) { return e.GetMgnDataSum(6); }},
    // Station alarm states, numbered as their limits: 15/16 pressure, 13/14 temperature.
    {"ALARM_PT", TKind::kAlarm, [](E e) -> double { return e.GetFlagAlarmCom(15) || e.GetFlagAlarmCom(16); }},
    {"ALARM_TT", TKind::kAlarm, [](E e) -> double { return e.GetFlagAlarmCom(13) || e.GetFlagAlarmCom(14); }},
};

// Lines of instrument or line n: the key is Prefix, n and Suffix; the value
// of instrument (or line) i = n - 1.
struct TIndexedLine {
  // The key is built as Prefix, then the 1-based number, then Suffix. For example, "DT" with
  // instrument 1 and "_DNS=" gives "DT1_DNS=", and "ALARM_DTE" with 2 and "" gives "ALARM_DTE2",
  // to which the alarm kind adds "=1" or "=0".
  const char* Prefix;
  const char* Suffix;
  TKind Kind;
  // i is zero-based. It is passed unchanged to the Get... accessors and added to the alarm memory
  // bases.
  double (*Get)(const TQenCalcA&, int i);
};

// Density instruments. The alarm memories are reached as base + i, so the second instrument (i =
// 1) reads kMemDnsTHigh + 1 and kMemRoLow + 1; this needs each kind's per-instrument memories to
// sit next to each other in Mem.
constexpr TIndexedLine kDnsLines[] = {
    {"DT", "_T=", TKind::kReal, [](E e, int i) { return e.GetMgnDataDns(i, 0); }},
    {"DT", "_DNS=", TKind::kReal, [](E e, int i) { return e.GetMgnDataDns(i, 2); }},
    {"DT", "_D20=", TKind::kReal, [](E e, int i) { return e.GetMgnDataDns(i, 3); }},
    {"DTE", "=", TKind::kReal, [](E e, int i) { return e.GetMgnDataDns(i, 1); }},
    {"ALARM_DTE", "", TKind::kAlarm,
     [](E e, int i) -> double { return MemSet(e, Mem::kMemDnsTHigh + i) || MemSet(e, Mem::kMemDnsTLow + i); }},
    {"ALARM_DT", "_DNS", TKind::kAlarm,
     [](E e, int i) -> double { return MemSet(e, Mem::kMemRoHigh + i) || MemSet(e, Mem::kMemRoLow + i); }},
};

// Viscosity instruments, addressed the same way as the density ones: the viscosity memories are
// reached as kMemViscHigh + i and kMemViscLow + i.
constexpr TIndexedLine kVskLines[] = {
    {"VT", "_MU=", TKind::kReal, [](E e, int i) { return e.GetMgnDataVsk(i, 2); }},
    {"VT", "_NU=", TKind::kReal, [](E e, int i) { return e.GetMgnDataVsk(i, 3); }},
    {"ALARM_VT", "_NU", TKind::kAlarm,
     [](E e, int i) -> double { return MemSet(e, Mem::kMemViscHigh + i) || MemSet(e, Mem::kMemViscLow + i); }},
};

// Per-line values, written for as many lines as GetCntTpr reports. The alarm entries read
// GetFlagAlarmTpr directly rather than edge memories.
constexpr TIndexedLine kTprLines[] = {
    {"TT", "=", TKind::kReal, [](E e, int i) { return e.GetMgnDataTpr(i, 2); }},
    {"PT", "=", TKind::kReal, [](E e, int i) { return e.GetMgnDataTpr(i, 3); }},
    {"FT", "=", TKind::kReal, [](E e, int i) { return e.GetMgnDataTpr(i, 4); }},
    {"FE", "_FNU=", TKind::kReal, [](E e, int i) { return e.GetMgnDataTpr(i, 5); }},
    {"FE", "_KTPR=", TKind::kReal, [](E e, int i) { return e.GetMgnDataTpr(i, 6); }},
    {"FE", "_DNS=", TKind::kReal, [](E e, int i) { return e.GetMgnDataTpr(i, 7); }},
    {"FE", "_NU=", TKind::kReal, [](E e, int i) { return e.GetMgnDataTpr(i, 14); }},
    {"FE", "_QV=", TKind::kReal, [](E e, int i) { return e.GetMgnDataTpr(i, 8); }},
    {"FE", "_QM=", TKind::kReal, [](E e, int i) { return e.GetMgnDataTpr(i, 9); }},
    {"ALARM_FE", "_QV", TKind::kAlarm, [](E e, int i) -> double { return e.GetFlagAlarmTpr(i, 0); }},
    {"ALARM_FE", "_FNU", TKind::kAlarm, [](E e, int i) -> double { return e.GetFlagAlarmTpr(i, 1); }},
};

// key is taken by value so the value can be appended to it and the result passed to AppendLine as
// one whole line.
void AppendValue(std::string& out, std::string key, TKind kind, double v, char sep) {
  switch (kind) {
    // The cast truncates toward zero: 2.9 becomes "2" and -2.9 becomes "-2". Only MADEIMPPRB
    // rounds first, half to even, before reaching here.
    case TKind::kInt: key += std::to_string(static_cast<long long>(v)); break;
    case TKind::kReal: platform::AppendG12(key, v, sep); break;
    // Any nonzero value counts as raised, so 0.5 also writes "=1".
    case TKind::kAlarm: key += v != 0 ? "=1" : "=0"; break;
  }
  AppendLine(out, key);
}

// Size is deduced from the array reference, so the range-for below walks every entry of whichever
// table is passed.
template <std::size_t Size>
void AppendIndexed(std::string& out, const TQenCalcA& e, const TIndexedLine (&lines)[Size], int count) {
  // Instruments form the outer loop, so all lines of instrument 1 come before any line of
  // instrument 2. A count of zero or less writes nothing.
  for (int i = 0; i < count; ++i) {
    // The number text is built once per instrument and shared by all of that instrument's keys.
    const std::string n = std::to_string(i + 1);
    for (const TIndexedLine& l : lines) AppendValue(out, l.Prefix + n + l.Suffix, l.Kind, l.Get(e, i), e.D.DecSep);
  }
}

}  // namespace

// Builds a fresh text on each call, in this order: the header line, the station lines, two density
// and two viscosity instruments, the lines counted by GetCntTpr, and the end line. It only reads
// the engine state.
std::string TQenCalcA::GetNewStrMgnDataQen() const {
  std::string out;
  AppendLine(out, "NewStrMgnDataQen:");
  for (const TMimicLine& l : kStationLines) AppendValue(out, l.Key, l.Kind, l.Get(*this), D.DecSep);
  // Both instruments of each kind, whether configured as present or not.
  AppendIndexed(out, *this, kDnsLines, 2);
  AppendIndexed(out, *this, kVskLines, 2);
  // With GetCntTpr at 0 no per-line keys appear, and the block goes straight from the viscosity
  // lines to the end marker.
  AppendIndexed(out, *this, kTprLines, GetCntTpr());
  // The closing line the reader uses to find the end of the block.
  AppendLine(out, "EndNewStrMgnDataQen");
  return out;
}
