// The engine's binary files: constants, print-report records, report rings,
// open records, the sampler's pulse count and control, the list files, and
// the one-time import of the older constants layout. No file has a header:
// each layout is written once below, as a template that both the writer and
// the reader run, field by field.
//
// Stored data is never lost to a bad file: a file that exists but cannot be
// read, or whose contents fail their checks, is never written over. It is
// renamed aside under a dated name or, where it cannot be moved, left where
// it is while the saves go to a new file beside it; an alarm line names it
// either way, and the engine goes on with what it holds (the defaults at
// start-up).
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <type_traits>

#include "engine/BinaryIo.h"
#include "engine/FileNames.h"
#include "engine/ListStream.h"
#include "engine/ParolHash.h"
#include "engine/QenCalcA.h"
#include "engine/RepRings.h"
#include "engine/StoredConst.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

namespace {

using qen::TBinReader;
using qen::TBinWriter;

const std::string kWriteError = "Ошибка записи в файл: ";
const std::string kWriteResumed = "Запись в файл восстановлена: ";
const std::string kNotFitting = qen::kFileNotFitting;
const std::string kDamaged = qen::kFileDamaged;

// ---- Layouts ---------------------------------------------------------------------------------

// ABC table, F/nu points, K-factor points of one line.
template <class Io, class Koef>
bool KoefTprLayout(Io& io, Koef& k) {
  for (auto& range : k.Abc)
    if (!io.F64s(range.Value)) return false;
  return io.F64s(k.Fnu) && io.F64s(k.K);
}

template <class Io, class Alarm>
bool AlarmTprLayout(Io& io, Alarm& a) {
  return io.F64(a.QMax) && io.F64(a.DeltaQ);
}

// The line configuration; the older layout stores only its first three fields.
template <class Io, class Cst>
bool CstTprLayout(Io& io, Cst& c, bool whole) {
  return io.I32(c.NumTpr) && io.I32(c.Diam) && io.I32(c.Kind) && (!whole || (io.I32(c.OwnT) && io.I32(c.OwnP)));
}

// The master password lives only in its setting: its slot goes out empty, so
// the file holds nothing to try the five digits against. Slot 0 is refilled
// from the setting after every load.
template <class Io, class Parol>
bool ParolLayout(Io& io, Parol& p) {
  for (int slot = 0; slot < TParolTable::kSlots; ++slot) {
    if constexpr (std::is_same_v<Io, TBinWriter>) {
      if (slot == 0) {
        io.Bytes8(qen::TParolSlot{});
        continue;
      }
    }
    if (!io.Bytes8(p.Slot[slot])) return false;
  }
  return true;
}

// "QenConst.bin": 0 system items, 100 sampler batches, 116 station limits,
// 276 passwords, 486 densitometer coefficients, 630 + 884 per line (ABC
// table, points, line limits, line configuration), 12122 quality-block
// limits, 12154 month-end flag, 12155 viscometer coefficients; 12203 bytes.
constexpr std::size_t kConstSize = 12203;
constexpr std::size_t kOlderConstSize = 12154;  // without the month-end flag and the viscometer coefficients

template <class Io, class State>
bool ConstLayout(Io& io, State& D) {
  if (!(io.I32s(D.CstSum.Item) && io.F64(D.CstPrb.Next) && io.F64(D.CstPrb.Cur) && io.F64s(D.AlarmCom.Value) &&
        ParolLayout(io, D.Parol)))
    return false;
  for (auto& k : D.KoefDns)
    if (!io.F64s(k.Value)) return false;
  for (int n = 0; n < qen::kMaxTpr; ++n)
    if (!(KoefTprLayout(io, D.KoefTpr[n]) && AlarmTprLayout(io, D.AlarmTpr[n]) && CstTprLayout(io, D.CstTpr[n], true)))
      return false;
  if (!(io.F64s(D.AlarmBkk.Value) && io.Flag(D.MonthEndEnabled))) return false;
  for (auto& k : D.KoefVsk)
    if (!io.F64s(k.Value)) return false;
  return true;
}

// One ring slot: its time stamp, the station record, then lines 1..lines.
template <class Io, class Slot>
bool SlotLayout(Io& io, Slot& slot, int lines) {
  if (!io.F64(slot.Time)) return false;
  for (int i = 0; i <= lines; ++i)
    if (!io.F64s(slot.Line[i].Value)) return false;
  return true;
}

std::size_t SlotSize(int lines) { return 8 + 128 * static_cast<std::size_t>(lines + 1); }

// "QenRepData.bin": every slot of these rings, each ring from slot 0.
constexpr int kRepDataRanges[] = {qen::kRangeCh2, qen::kRangeSmn, qen::kRangeSut,
                                  qen::kRangeMes, qen::kRangeAcc, qen::kRangeChas};
// "QenTekRepD.bin": slot 0 of these rings.
constexpr int kTekRanges[] = {qen::kRangeMin, qen::kRangeChas, qen::kRangeCh2,
                              qen::kRangeSmn, qen::kRangeSut,  qen::kRangeMes};

template <class Io, class State>
bool RepDataLayout(Io& io, State& D, int lines) {
  for (int range : kRepDataRanges)
    for (auto& slot : D.Ring(range))
      if (!SlotLayout(io, slot, lines)) return false;
  return true;
}

template <class Io, class State>
bool TekRepDLayout(Io& io, State& D, int lines) {
  for (int range : kTekRanges)
    if (!SlotLayout(io, D.Ring(range)[0], lines)) return false;
  return true;
}

// "QenRepData.sum", saved with the rings: the closed records owed to the
// report cycle, the shift, the day and the month, each its count, the time
// of the period's last close and the sum; then the time of the last day
// close when month end forced it (0 when another close came last). A file
// of an earlier version ends before that time, which is then 0.
std::array<TCloseSum*, 4> CloseSums(TQenState& D) {
  return {&D.HoursToCh2, &D.HoursToSmn, &D.SmnToSut, &D.SutToMes};
}

template <class Io>
bool CloseSumsLayout(Io& io, TQenState& D, int lines) {
  for (TCloseSum* sum : CloseSums(D))
    if (!(io.I32(sum->Count) && io.F64(sum->Since) && SlotLayout(io, sum->Sum, lines))) return false;
  return io.F64(D.MonthEndClose);
}

constexpr std::size_t kMonthEndCloseSize = 8;
std::size_t CloseSumsSize(int lines) { return 4 * (4 + 8 + SlotSize(lines)) + kMonthEndCloseSize; }

// The sums file beside a rings file: its name with ".sum" for ".bin".
std::string CloseSumsFile(const std::string& ringsFile) {
  const std::size_t dot = ringsFile.rfind('.');
  const bool bin = dot != std::string::npos && platform::SameText(ringsFile.substr(dot), ".bin");
  return (bin ? ringsFile.substr(0, dot) : ringsFile) + ".sum";
}

std::size_t RepDataSize(const TQenState& D, int lines) {
  std::size_t count = 0;
  for (int range : kRepDataRanges) count += D.Ring(range).size();
  return count * SlotSize(lines);
}

// "QenOtchet.bin": all 129 print-report records, or the 81 of an older file.
constexpr std::size_t kPrtOtchSize = qen::kCntPrtOtch * TPrtOtch::kCount * 8;
constexpr std::size_t kOlderPrtOtchSize = qen::kPrtHour * TPrtOtch::kCount * 8;

// "MadeImpPrb.bin" and "ExtCnst.bin".
constexpr std::size_t kMadeImpPrbSize = 18;
constexpr std::size_t kExtCnstSize = 8;

// ---- Checks ----------------------------------------------------------------------------------

// A time stamp of a slot or record: 0 (never filled) or a date the system keeps.
bool StampValid(double t) { return t >= 0 && t < platform::kEndDateTime; }

template <std::size_t N>
bool AllFinite(const std::array<double, N>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The slots of a ring read from a file that hold no record (a stamp or a
// value that is no date or number) become empty slots; true when there was one.
bool EmptyDamagedSlots(std::vector<TRepSlot>& ring, int lines) {
  bool damaged = false;
  for (TRepSlot& slot : ring) {
    const bool valid = StampValid(slot.Time) && std::all_of(slot.Line.begin(), slot.Line.begin() + lines + 1,
                                                            [](const TRepData& r) { return AllFinite(r.Value); });
    if (!valid) {
      slot = TRepSlot{};
      damaged = true;
    }
  }
  return damaged;
}

// Records owed to a period beyond any that a calendar can owe: a count that
// large is damage (and its next record would overflow it).
constexpr int32_t kMostOwed = 100000;

// The sums of a sums file, taken only whole: of the size the rings give,
// with counts of -1 (none known) up to kMostOwed, and stamps and values that
// are dates and numbers. False, and the sums as they were, otherwise.
bool ReadCloseSums(TQenState& D, const std::string& bytes, int lines) {
  const std::size_t size = CloseSumsSize(lines);
  if (bytes.size() != size && bytes.size() != size - kMonthEndCloseSize) return false;
  std::array<TCloseSum, 4> before;
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = *CloseSums(D)[i];
  const TDateTime monthEndBefore = D.MonthEndClose;
  D.MonthEndClose = 0;
  TBinReader r(bytes);
  CloseSumsLayout(r, D, lines);
  bool valid = StampValid(D.MonthEndClose);
  for (TCloseSum* sum : CloseSums(D)) {
    std::vector<TRepSlot> slot(1, sum->Sum);
    valid = valid && sum->Count >= -1 && sum->Count <= kMostOwed && StampValid(sum->Since) &&
            !EmptyDamagedSlots(slot, lines);
  }
  if (!valid) {
    for (std::size_t i = 0; i < before.size(); ++i) *CloseSums(D)[i] = before[i];
    D.MonthEndClose = monthEndBefore;
  }
  return valid;
}

// Whether each sum counts the records its finer ring closed since the
// sum's period last closed, where the ring still holds them all.
bool CloseSumsFitRings(TQenState& D) {
  const std::pair<const TCloseSum*, int> owed[] = {{&D.HoursToCh2, qen::kRangeChas},
                                                   {&D.HoursToSmn, qen::kRangeChas},
                                                   {&D.SmnToSut, qen::kRangeSmn},
                                                   {&D.SutToMes, qen::kRangeSut}};
  for (const auto& [sum, range] : owed) {
    const std::vector<TRepSlot>& ring = D.Ring(range);
    std::size_t closed = 0;
    while (closed + 1 < ring.size() && ring[closed + 1].Time > sum->Since) ++closed;
    if (sum->Count >= 0 && closed + 1 < ring.size() && closed != static_cast<std::size_t>(sum->Count)) return false;
  }
  return true;
}

// Sampler control type 0..2, active sampler 0..1, as the setters take them.
bool ExtCnstValid(const TExtCnst& c) { return c.TypePrb >= 0 && c.TypePrb <= 2 && c.ActivePrb >= 0 && c.ActivePrb <= 1; }

// The shift open at a moment, as the sampler count file names it: its place
// among the shifts of its report day (0 the one the report hour opens) and
// the date of that report day. A shift that runs over midnight stays one
// shift, and a shift of one date is never taken for the same shift of the
// report day before.
struct TOpenShift {
  int32_t Index = 0;
  platform::DecodedDateTime Day;  // year, month and day of the report day
};

TOpenShift OpenShift(TDateTime now, const qen::TRepCalendar& cal) {
  const auto t = platform::DecodeDateTime(now);
  TOpenShift s;
  s.Index = (t.hour - cal.RepHour + 24) % 24 / cal.SmnLen;
  s.Day = t.hour < cal.RepHour ? platform::DecodeDateTime(platform::EncodeDate(t.year, t.month, t.day) - 1) : t;
  return s;
}

// Field n of the 23 system items of the older layout: the item it stands for, -1 none.
constexpr int kOldCstItem[23] = {0, 1, 2, -1, -1, 10, 11, 12, 13, 14, 15, 7, 8, 9, -1, -1, -1, 19, 20, 21, 22, 23, -1};
constexpr std::size_t kOldSkipped = 208 + 176;

}  // namespace

// ---- Helpers ---------------------------------------------------------------------------------

int TQenCalcA::WriteStoredFile(const std::string& FileName, const std::string& Bytes, mode_t NewMode, TSave When) {
  const std::string mapped = platform::MapPath(FileName);
  const std::string& path = Files.SavePath(mapped);
  // A file missing from its place (removed while the program ran, a link
  // that leads nowhere) is written whatever it was last written with.
  if (When == TSave::IfChanged && !Files.Due(mapped, Bytes) && platform::PathPresent(path)) return 0;
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) platform::ForceDirectories(path.substr(0, slash));
  const int err = platform::WriteFileWhole(path, Bytes, NewMode);
  if (err == 0) Files.Holds(mapped, Bytes);
  return err;
}

bool TQenCalcA::NoteWrite(const std::string& FileName, int Err, const std::string& FailureLine) {
  const std::string mapped = platform::MapPath(FileName);
  if (Err != 0) {
    // Once, not at every save that fails again.
    if (Files.Failed(mapped)) AddAlarmLine(FailureLine);
    return false;
  }
  if (Files.Succeeded(mapped)) AddAlarmLine(kWriteResumed + FileName);
  return true;
}

bool TQenCalcA::WriteBinFile(const std::string& FileName, const std::string& Bytes, mode_t NewMode, TSave When) {
  return NoteWrite(FileName, WriteStoredFile(FileName, Bytes, NewMode, When), kWriteError + FileName);
}

TQenCalcA::TRead TQenCalcA::ReadStoredFile(const std::string& FileName, std::string& Bytes, std::size_t MaxBytes) {
  const std::string path = platform::MapPath(FileName);
  // Whatever the file held when the engine last read or wrote it, only a
  // load that takes it knows what it holds now.
  Files.Forget(path);
  const int err = platform::ReadFileWhole(path, Bytes, MaxBytes);
  if (err == 0) return TRead::Read;
  // A link that leads nowhere would have its file made where it points.
  if ((err == ENOENT || err == ENOTDIR) && !platform::DanglingLink(path)) return TRead::Missing;
  KeepAside(err == EFBIG ? qen::kFileTooLarge : qen::kFileUnreadable, FileName);
  return TRead::Failed;
}

void TQenCalcA::KeepAside(const std::string& Reason, const std::string& FileName) {
  const std::string path = platform::MapPath(FileName);
  const std::string stamp = platform::FormatDateTime(platform::kAsideStamp, Now());
  const std::string aside = platform::FreeSuffix(path, stamp);
  if (std::rename(path.c_str(), (path + aside).c_str()) == 0) {
    AddAlarmLine(Reason + ", сохранён как: " + FileName + aside);
    return;
  }
  // It cannot be moved (a file of another user in a shared folder, say): it
  // stays as it is, and what would be saved over it goes beside it.
  const std::string beside = platform::FreeSuffix(path, stamp, ".new");
  Files.Redirect(path, path + beside);
  AddAlarmLine(Reason + ", оставлен на месте: " + FileName + ", запись в: " + FileName + beside);
}

void TQenCalcA::ClampCstSum() {
  auto& item = D.CstSum.Item;
  auto clamp = [&item](int i, int lo, int hi) { item[i] = std::clamp(item[i], lo, hi); };
  clamp(TCstSum::kCntTpr, 1, qen::kMaxTpr);
  clamp(TCstSum::kKontrTpr, 0, qen::kMaxTpr);
  clamp(TCstSum::kLeadDns, 0, 1);
  clamp(TCstSum::kLeadVsk, 0, 1);
  clamp(TCstSum::kRepHour, 0, 23);
  clamp(TCstSum::kCh2Len, 1, 24);
  clamp(TCstSum::kPollPeriod, 2, 10);
  if (item[TCstSum::kSmnLen] != 12) item[TCstSum::kSmnLen] = 8;
}

// ---- Constants -------------------------------------------------------------------------------

void TQenCalcA::LoadConst(const std::string& FileName) {
  std::string bytes;
  const TRead read = ReadStoredFile(FileName, bytes);
  if (read == TRead::Missing) ImportOldConst();
  // A file of another size, a value that is no number or one that its setter
  // would refuse: the whole file is damaged, and none of it is used.
  bool taken = false;
  if (read == TRead::Read) {
    // An older file ends before the month-end flag and the viscometer
    // coefficients, which keep their values.
    TStoredConst c = TStoredConst::Of(D);
    TBinReader r(bytes);
    ConstLayout(r, c);
    taken = (bytes.size() == kConstSize || bytes.size() == kOlderConstSize) && qen::ConstantsAccepted(c);
    if (taken) c.PutInto(D);
    else KeepAside(kDamaged, FileName);
  }
  for (auto& slot : D.Parol.Slot) qen::UpgradeSlot(slot);
  FillMasterSlot();
  const int poll = D.CstSum.Item[TCstSum::kPollPeriod];
  if (poll > 0) D.MinCount = static_cast<int32_t>(platform::RoundHalfEven(60.0 / poll));
  // What the file holds as read: a save that would write other bytes (an
  // older layout, passwords of an older form) writes them.
  if (taken) Files.Holds(platform::MapPath(FileName), bytes);
}

std::string TQenCalcA::ConstFileBytes() const {
  TBinWriter w;
  ConstLayout(w, D);
  return w.Bytes;
}

bool TQenCalcA::SaveConst(const std::string& FileName, TSave When) {
  // The password hashes are for the station's user alone, whatever the file
  // replaced let others do.
  return WriteBinFile(FileName, ConstFileBytes(), platform::kNewFileOwnerOnly, When);
}

void TQenCalcA::ImportOldConst() {
  // Files of another program's folder, only read: one that cannot be read is
  // skipped. What each gives is checked as a file of the station's own is;
  // one whose values fail leaves the constants as they were and is named in
  // the alarm list.
  const std::string folder = qen::kOldConstFolder;
  const auto import = [&](const char* name, const std::function<void(TBinReader&)>& read) {
    std::string bytes;
    if (platform::ReadFileWhole(platform::MapPath(folder + name), bytes) != 0) return;
    const TStoredConst before = TStoredConst::Of(D);
    TBinReader r(bytes);
    read(r);
    if (qen::ConstantsAccepted(TStoredConst::Of(D))) return;
    before.PutInto(D);
    AddAlarmLine(kDamaged + ": " + folder + name);
  };
  import("Const01.cst", [this](TBinReader& r) {
    bool whole = true;
    for (const int item : kOldCstItem) {
      int32_t v = 0;
      whole = r.I32(v);
      if (!whole) break;
      if (item >= 0) D.CstSum.Item[item] = v;
    }
    ClampCstSum();
    whole = whole && r.Skip(kOldSkipped) && r.F64(D.CstPrb.Next) && r.F64(D.CstPrb.Cur);
    for (int n = 0; whole && n < LineCount(); ++n) whole = CstTprLayout(r, D.CstTpr[n], false);
    if (whole) ParolLayout(r, D.Parol);
  });
  import("Alarm01.cst", [this](TBinReader& r) {
    bool whole = r.F64s(D.AlarmCom.Value);
    for (int n = 0; whole && n < LineCount(); ++n) whole = AlarmTprLayout(r, D.AlarmTpr[n]);
  });
  import("Koef01.cst", [this](TBinReader& r) {
    bool whole = true;
    for (int n = 0; whole && n < LineCount(); ++n) whole = KoefTprLayout(r, D.KoefTpr[n]);
    for (auto& k : D.KoefDns) whole = whole && r.F64s(k.Value);
  });
}

// ---- Print-report records --------------------------------------------------------------------

void TQenCalcA::LoadOtchet(const std::string& FileName) {
  std::string bytes;
  if (ReadStoredFile(FileName, bytes) != TRead::Read) return;
  if (bytes.size() != kPrtOtchSize && bytes.size() != kOlderPrtOtchSize) {
    KeepAside(kDamaged, FileName);
    return;
  }
  // A file of 81 records ends before the hour records, which keep their values.
  // A record whose period or values are no dates or numbers is empty.
  TBinReader r(bytes);
  bool damaged = false;
  for (auto& rec : D.PrtOtch) {
    if (!r.F64s(rec.Value)) break;
    if (!AllFinite(rec.Value) || !StampValid(rec.Value[TPrtOtch::kEnd]) || !StampValid(rec.Value[TPrtOtch::kStart])) {
      rec = TPrtOtch{};
      damaged = true;
    }
  }
  if (damaged) KeepAside(kDamaged, FileName);
  else Files.Holds(platform::MapPath(FileName), bytes);
  // The day's records catch up with the rings (CatchUpRings).
}

std::string TQenCalcA::OtchetBytes() const {
  TBinWriter w;
  for (const auto& rec : D.PrtOtch) w.F64s(rec.Value);
  return w.Bytes;
}

void TQenCalcA::SaveOtchet(const std::string& FileName, TSave When) {
  WriteBinFile(FileName, OtchetBytes(), platform::kNewFileShared, When);
}

void TQenCalcA::SaveOtchetFile() { SaveOtchet(qen::kQenOtchetBin); }

// ---- Report rings and open records -----------------------------------------------------------

void TQenCalcA::LoadRepData(const std::string& FileName) {
  // The sums file belongs to the rings: read, or kept aside, with them; used
  // only with rings read whole.
  const std::string sumsFile = CloseSumsFile(FileName);
  std::string sums;
  const bool sumsRead = ReadStoredFile(sumsFile, sums) == TRead::Read;
  std::string bytes;
  if (ReadStoredFile(FileName, bytes) != TRead::Read) return;
  const int lines = LineCount();
  if (bytes.size() != RepDataSize(D, lines)) {
    KeepAside(kNotFitting, FileName);
    if (sumsRead) KeepAside(kNotFitting, sumsFile);
    return;
  }
  TBinReader r(bytes);
  RepDataLayout(r, D, lines);
  bool damaged = false;
  for (int range : kRepDataRanges) damaged = EmptyDamagedSlots(D.Ring(range), lines) || damaged;
  if (damaged) KeepAside(kDamaged, FileName);
  // Sums that do not come whole with these rings, or with rings some of
  // whose slots were damaged, are taken from the rings after the catch-up.
  if (!damaged) Files.Holds(platform::MapPath(FileName), bytes);
  bool summed = false;
  if (sumsRead) {
    summed = ReadCloseSums(D, sums, lines);
    if (summed) Files.Holds(platform::MapPath(sumsFile), sums);
    else KeepAside(kDamaged, sumsFile);
    // Sums written at another close than the rings (the program ended
    // between the two writes) are taken from the rings as well.
    summed = summed && CloseSumsFitRings(D);
  }
  if (!summed || damaged) {
    for (TCloseSum* sum : CloseSums(D)) sum->Count = -1;
  }
  if (D.Ring(qen::kRangeSmn)[0].Line[0].Value[TRepData::kM] > 1.0) {
    const int samples = D.CstSum.Item[TCstSum::kSamples];
    D.Mgn.Prb.Share = samples > 0 ? D.CstPrb.Cur / samples : 0.0;
  }
}

void TQenCalcA::SaveRepData(const std::string& FileName, TSave When) {
  TBinWriter w;
  RepDataLayout(w, D, LineCount());
  if (!WriteBinFile(FileName, w.Bytes, platform::kNewFileShared, When)) return;
  TBinWriter sums;
  CloseSumsLayout(sums, D, LineCount());
  WriteBinFile(CloseSumsFile(FileName), sums.Bytes, platform::kNewFileShared, When);
}

void TQenCalcA::LoadTekRepD(const std::string& FileName) {
  std::string bytes;
  switch (ReadStoredFile(FileName, bytes)) {
    case TRead::Missing:
      if (!WriteBinFile(FileName, "")) return;
      break;
    case TRead::Failed: return;
    case TRead::Read: break;
  }
  const int lines = LineCount();
  if (bytes.size() == std::size(kTekRanges) * SlotSize(lines)) {
    // The open records as the rings file has them: written at the last hour
    // close, after which these were saved again, unless the program ended
    // between the two writes.
    std::vector<TRepSlot> atClose;
    for (int range : kTekRanges) atClose.push_back(D.Ring(range)[0]);
    TBinReader r(bytes);
    TekRepDLayout(r, D, lines);
    bool damaged = false;
    for (std::size_t i = 0; i < std::size(kTekRanges); ++i) {
      std::vector<TRepSlot> open(1, D.Ring(kTekRanges[i])[0]);
      damaged = EmptyDamagedSlots(open, lines) || damaged;
      // An open record older than the rings' is from before that close,
      // which has taken its values already: the rings' one goes on.
      D.Ring(kTekRanges[i])[0] = open[0].Time < atClose[i].Time ? atClose[i] : open[0];
    }
    if (damaged) KeepAside(kDamaged, FileName);
  } else if (!bytes.empty()) {
    KeepAside(kNotFitting, FileName);
  }
  CatchUpRings();
}

void TQenCalcA::SaveTekRepD(const std::string& FileName) {
  TBinWriter w;
  TekRepDLayout(w, D, LineCount());
  WriteBinFile(FileName, w.Bytes);
}

// ---- Sampler -------------------------------------------------------------------------------

void TQenCalcA::LoadMadeImpPrb(const std::string& FileName) {
  std::string bytes;
  if (ReadStoredFile(FileName, bytes) != TRead::Read) return;
  TBinReader r(bytes);
  double made = 0;
  int32_t shift = 0;
  uint16_t year = 0, month = 0, day = 0;
  r.F64(made);
  if (bytes.size() != kMadeImpPrbSize || !std::isfinite(made) || made < 0) {
    KeepAside(kDamaged, FileName);
    D.Mgn.Prb.Made = 0;
    return;
  }
  // The count goes on only in the shift it was written in.
  const TOpenShift now = OpenShift(Now(), qen::RepCalendar(D.CstSum));
  const bool same = r.I32(shift) && r.U16(year) && r.U16(month) && r.U16(day) && shift == now.Index &&
                    year == now.Day.year && month == now.Day.month && day == now.Day.day;
  D.Mgn.Prb.Made = same ? made : 0.0;
}

void TQenCalcA::SaveMadeImpPrb(const std::string& FileName) {
  if (D.Mgn.Prb.Made == D.LastSavedPulses) return;
  const TOpenShift now = OpenShift(Now(), qen::RepCalendar(D.CstSum));
  TBinWriter w;
  w.F64(D.Mgn.Prb.Made);
  w.I32(now.Index);
  w.U16(now.Day.year);
  w.U16(now.Day.month);
  w.U16(now.Day.day);
  if (WriteBinFile(FileName, w.Bytes)) D.LastSavedPulses = D.Mgn.Prb.Made;
}

void TQenCalcA::LoadExtCnst(const std::string& FileName) {
  std::string bytes;
  if (ReadStoredFile(FileName, bytes) != TRead::Read) return;
  TBinReader r(bytes);
  TExtCnst c;
  r.I32(c.TypePrb);
  r.I32(c.ActivePrb);
  if (bytes.size() != kExtCnstSize || !ExtCnstValid(c)) {
    KeepAside(kDamaged, FileName);
    return;
  }
  D.ExtCnst = c;
  Files.Holds(platform::MapPath(FileName), bytes);
  if (D.ExtCnst.TypePrb > 0) SendFINAL(D.ExtCnst.ActivePrb);
}

std::string TQenCalcA::ExtCnstBytes() const {
  TBinWriter w;
  w.I32(D.ExtCnst.TypePrb);
  w.I32(D.ExtCnst.ActivePrb);
  return w.Bytes;
}

void TQenCalcA::SaveExtCnst(const std::string& FileName, TSave When) {
  WriteBinFile(FileName, ExtCnstBytes(), platform::kNewFileShared, When);
}

// ---- List files ----------------------------------------------------------------------------

bool TQenCalcA::LoadListFile(platform::TStringList& List, const std::string& FileName) {
  std::string bytes;
  if (ReadStoredFile(FileName, bytes, qen::kMaxListFileBytes) != TRead::Read) return false;
  const auto text = qen::ReadListStream(bytes);
  if (!text) {
    KeepAside(kDamaged, FileName);
    return false;
  }
  List.SetText(*text);
  Files.Holds(platform::MapPath(FileName), ListFileBytes(List));
  return true;
}

std::string TQenCalcA::ListFileBytes(const platform::TStringList& List) { return qen::WriteListStream(List.Text()); }

void TQenCalcA::SaveListFile(const platform::TStringList& List, const std::string& FileName, TSave When) {
  WriteBinFile(FileName, ListFileBytes(List), platform::kNewFileShared, When);
}
