#pragma once
// The numbers a chart writes (axis labels) with the decimal separator the
// windows' tables use, and without digit grouping.
#include <QLocale>

inline QLocale ChartNumberLocale(char DecimalSeparator) {
  QLocale locale = DecimalSeparator == ',' ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}
