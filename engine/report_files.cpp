// The report writer of the cycle: after a closed minute the minute-trend
// line, after a closed hour the report rings, the summary report, the summary
// archive and a database line of the last closed report cycle, after a closed
// shift a database line of the shift. The trend and database files are named
// by report day.
#include "engine/FileNames.h"
#include "engine/QenCalcA.h"
#include "engine/RepRings.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

namespace {

constexpr char kTrendKind[] = "файл минут. трендов";
constexpr char kDbKind[] = "файл базы данных";
constexpr char kArchiveKind[] = "архивн. файл сводных сут. отчетов";

}  // namespace

void TQenCalcA::WriteReportFiles() {
  if (D.MinuteClosed) {
    if (D.CstSum.Item[TCstSum::kTrendFile] == 1) WriteTrendLine();
    D.MinuteClosed = 0;
  }
  if (D.PeriodClosed >= qen::kClosedHour) {
    SaveRepData(qen::kQenRepDataBin);
    WriteOtchetText();
    if (D.CstSum.Item[TCstSum::kArhSut] == 1) WriteArchive(true);
  }
  // At each hour close the last closed report cycle (so with cycles of two
  // hours each one twice), at each shift close the shift: every hour a cycle
  // held up passed has its lines, each in the file of its own report day.
  for (const TDbLineDue& due : D.DbLinesDue) WriteDbLine(due);
  D.DbLinesDue.clear();
  D.PeriodClosed = qen::kClosedNone;
}

TDateTime TQenCalcA::ReportDay(TDateTime At) const {
  const auto t = platform::DecodeDateTime(At);
  const int repHour = qen::RepCalendar(D.CstSum).RepHour;
  return t.hour < repHour || (t.hour == repHour && t.minute == 0) ? At - 1 : At;
}

// The file starts with the date of its report day, the date in its name.
//
// After a day close the new day's file starts afresh, replacing a file of the
// same name left from another year. Only a move from the file this run wrote
// last to another one starts a file afresh: the file written last, or the
// first one written after a restart, may already hold lines of its report
// day (a day close held back at month end, lines from before the restart),
// and those are never emptied.
bool TQenCalcA::StartsAfresh(uint8_t& Rewrite, std::string& LastFile, const std::string& Name) {
  const bool fresh = Rewrite && !LastFile.empty() && Name != LastFile;
  if (fresh) Rewrite = 0;
  LastFile = Name;
  return fresh || !platform::FileExists(platform::MapPath(Name));
}

void TQenCalcA::WriteTrendLine() {
  if (D.ListPathFile.Count() > 1) D.TrendPath = D.ListPathFile[1];
  if (D.TrendPath.empty()) return;
  const TMinData& m = D.MinData[1];
  std::string line = platform::FormatHourMinute(m.Time);
  auto add = [&](double v) {
    line += ' ';
    line += platform::FormatFixed(v, 2, D.DecSep);
  };
  for (double v : m.Value) add(v);
  for (int i = 0; i < LineCount(); ++i) add(m.Qv[static_cast<std::size_t>(i)]);
  line += "\r\n";

  // The cycle's time, not the clock's: the lines of one cycle go into one
  // day's files however long their writing takes.
  const TDateTime day = ReportDay(D.Mgn.Time);
  const std::string name = qen::FolderFile(D.TrendPath, platform::FillName(qen::kTrendFile, platform::FormatMonthDay(day)));
  if (StartsAfresh(D.RewriteTrend, D.TrendFile, name))
    WriteTextFile(name, platform::FormatDate(day) + "\r\n" + line, kTrendKind);
  else
    AppendTextFile(name, line, kTrendKind);
}

void TQenCalcA::WriteDbLine(const TDbLineDue& Due) {
  if (D.ListPathFile.Count() > 2) D.DbPath = D.ListPathFile[2];
  const TRepSlot& slot = Due.Slot;
  // A ring that has not closed a period yet has no line to give.
  if (D.DbPath.empty() || slot.Time == 0) return;
  // k: the shift's number in the report day (0 for a report cycle).
  const int k = Due.Range == qen::kRangeSmn
                    ? qen::ShiftIndex(platform::DecodeDateTime(slot.Time).hour, qen::RepCalendar(D.CstSum))
                    : 0;
  std::string line = platform::FormatDate(slot.Time) + ", " + platform::FormatHourMinute(slot.Time) + ", " + std::to_string(k);
  using R = TRepData;
  for (int v : {R::kV, R::kV20, R::kM, R::kRo, R::kRo20, R::kVisc, R::kT, R::kP})
    line += ", " + platform::FormatFixed(slot.Line[0].Value[static_cast<std::size_t>(v)], 2, '.');
  line += ", 0\r\n";

  const std::string name = qen::FolderFile(D.DbPath, platform::FillName(qen::kDbLinesFile, platform::FormatMonthDay(ReportDay(Due.At))));
  if (StartsAfresh(D.RewriteDbLine, D.DbFile, name))
    WriteTextFile(name, line, kDbKind);
  else
    AppendTextFile(name, line, kDbKind);
}

void TQenCalcA::WriteArchive(bool HourClose, TSave When) {
  int page = 0;  // today's hours under the archive date
  TDateTime date = D.ArhDate;
  if (HourClose && D.ArhPrevDay) {
    // The first hour close of a new day: the day just closed, under its own date.
    D.ArhPrevDay = 0;
    page = 1;
    date -= 1;
  }
  WriteTextFile(qen::FolderFile(PathLine(3), platform::FillName(qen::kArchiveFile, platform::FormatMonthDay(date))), StrArhPrtOtch(page),
                kArchiveKind, When);
}
