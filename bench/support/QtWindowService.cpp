// The floor of the station program's start-up: the least a Qt program with
// a window like the station's does before it answers its first automation
// call. Linked with the same Qt modules (widgets, charts, printing, bus), it
// takes its bus name, then shows a tab widget at 1366 x 768 with a chart
// view on its first tab, in the station program's order, and answers as the
// echo service does. Its bus name is the first argument, the text it
// answers with the second.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTabWidget>
#include <QVBoxLayout>

#include "bench/support/EchoObject.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  TEcho echo(argc > 2 ? QString::fromUtf8(argv[2]) : QString());
  if (!echo.Publish(QString::fromLocal8Bit(argv[1]))) return 1;

  QWidget window;
  auto* pages = new QTabWidget;
  auto* chart = new QChart;
  auto* series = new QLineSeries;
  for (int x = 0; x < 13; ++x) series->append(x, x * x);
  chart->addSeries(series);
  chart->createDefaultAxes();
  pages->addTab(new QChartView(chart), QStringLiteral("Оперативные данные"));
  pages->addTab(new QWidget, QStringLiteral("Данные для контроля"));
  pages->addTab(new QWidget, QStringLiteral("Константы"));
  (new QVBoxLayout(&window))->addWidget(pages);
  window.resize(1366, 768);
  window.show();
  return app.exec();
}
