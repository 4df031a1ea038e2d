/*
 * Prints text lines and charts on a QPrinter, and builds the text lines of one report page. Before
 * painting, each print asks CanStart whether the printer or the output file can be used. Any
 * failure sets Error to a message from NotStarted that names the file or the printer. Text goes
 * one line per row and starts a new page when the next line would pass the bottom edge. A chart is
 * drawn on the upper half of the page on a white background, and its own background is put back
 * afterwards.
 */
#include "station/Printing.h"

#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QPainter>
#include <QPrinter>
#include <array>

#include "engine/QenCalcA.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

namespace station {

namespace {

QString NotStarted(const QPrinter& Printer) {
  // Output to a file is reported by the file's name instead of a printer's.
  if (!Printer.outputFileName().isEmpty()) return QStringLiteral("Ошибка записи в файл: ") + Printer.outputFileName();
  // A machine without a printer has a printer without a name.
  const QString name = Printer.printerName();
  return QStringLiteral("Принтер недоступен: ") + (name.isEmpty() ? QStringLiteral("нет принтера") : name);
}

// Whether a job can start: a printer the system has, or a file that can be
// written. Asked before painting, which would only complain on the console.
bool CanStart(const QPrinter& Printer) {
  // A system printer is asked directly; any other format needs a file that exists and can be
  // written, or a folder that can take a new one.
  if (Printer.outputFormat() == QPrinter::NativeFormat) return Printer.isValid();
  if (Printer.outputFileName().isEmpty()) return false;
  const QFileInfo file(Printer.outputFileName());
  if (file.exists()) return file.isFile() && file.isWritable();
  const QFileInfo folder(file.absolutePath());
  return folder.isDir() && folder.isWritable();
}

}  // namespace

bool PrintTextLines(QPrinter& Printer, const platform::TStringList& Lines, const QFont& Font, QString& Error) {
  // An empty list starts no job, counts as printed and leaves Error as it was.
  if (Lines.Empty()) return true;
  QPainter painter;
  if (!CanStart(Printer) || !painter.begin(&Printer)) {
    Error = NotStarted(Printer);
    return false;
  }
  painter.setFont(Font);
  const QFontMetrics metrics(painter.font(), &Printer);
  const int pageHeight = Printer.height();
  int y = 0;
  bool printed = true;
  for (const std::string& line : Lines.Lines()) {
    // The check for y > 0 puts at least one line on each page. For example, with a page height of
    // 1000, a font height of 48 and a line spacing of 50, a line at y = 950 fits (998) and the
    // next line, at 1000, starts a new page.
    if (y > 0 && y + metrics.height() > pageHeight) {
      if (!Printer.newPage()) {
        Error = NotStarted(Printer);
        printed = false;
        break;
      }
      y = 0;
    }
    // drawText places its y on the baseline, hence the ascent added to the top of the row.
    painter.drawText(0, y + metrics.ascent(), QString::fromStdString(line));
    y += metrics.lineSpacing();
  }
  // The job ends whatever happened on the way.
  if (!painter.end() && printed) {
    Error = NotStarted(Printer);
    printed = false;
  }
  return printed;
}

bool PrintChart(QPrinter& Printer, QChartView& Chart, QString& Error) {
  QChart* chart = Chart.chart();
  Printer.setDocName(chart->title());
  const QBrush background = chart->backgroundBrush();
  // The original brush is put back below on both the success and the failure path.
  chart->setBackgroundBrush(Qt::white);
  QPainter painter;
  bool printed = CanStart(Printer) && painter.begin(&Printer);
  if (printed) {
    // The chart is stretched to fill the area from (20, 20) to 10 short of the right edge and half
    // the page height, without keeping its proportions.
    const QRect target(QPoint(20, 20), QPoint(Printer.width() - 10, Printer.height() / 2));
    chart->scene()->render(&painter, target, chart->sceneBoundingRect(), Qt::IgnoreAspectRatio);
    printed = painter.end();
  }
  chart->setBackgroundBrush(background);
  if (!printed) Error = NotStarted(Printer);
  return printed;
}

platform::TStringList GridPrintLines(const TQenCalcA& Engine, const platform::TStringList& PeriodNames, int Device,
                                     int Section, int Page) {
  // Channels 0..10 of the slot; the working time counts hours from the
  // report cycles on.
  const std::array<const char*, 11> labels = {
      " |t,°C=", " |P,МПа=", " |Nu,сСт=", " |Dсикн,кг/м3=", " |D20,кг/м3=", " |Qv,м3/ч=",
      "|Qm,т/ч=", "|V,м3=",  "|V20,м3=",  "|M,т=",          Section >= 2 ? "|Вр.раб.,ч=" : "|Вр.раб.,с=",
  };
  const char separator = platform::SystemDecimalSeparator();
  platform::TStringList lines;
  lines.Add("ЩЕН№" + std::to_string(Engine.GetCstSum(0)) + "|<Параметр>=<Значение>");
  // The period line appears only when Section names a period with a non-empty name.
  if (Section >= 0 && Section < PeriodNames.Count() && !PeriodNames[Section].empty())
    lines.Add("1 |" + PeriodNames[Section] + " Стр. " + std::to_string(Page));
  const TDateTime stamp = Engine.GetRepDT(Section, Page);
  lines.Add("2 |Дата=" + platform::FormatDate(stamp));
  lines.Add("3 |Время=" + platform::FormatTime(stamp));
  // The rows are numbered on from 4, and the labels from channel 6 on have no leading space, so
  // the columns line up. For example, channel 5 gives "9 |Qv,м3/ч=" and channel 6 gives
  // "10|Qm,т/ч=". Values have 3 decimals and the system's decimal separator.
  for (int channel = 0; channel < static_cast<int>(labels.size()); ++channel)
    lines.Add(std::to_string(channel + 4) + labels[static_cast<std::size_t>(channel)] +
              platform::FormatFixed(Engine.GetRepData(Device, Section, Page, channel), 3, separator));
  return lines;
}

}  // namespace station
