#pragma once
// The numbers a chart writes (axis labels) with the decimal separator the
// windows' tables use, and without digit grouping.
#include <QLocale>
#include <cmath>

inline QLocale ChartNumberLocale(char DecimalSeparator) {
  QLocale locale = DecimalSeparator == ',' ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

// A value as a chart's mark writes it, to `Decimals` decimals ("###0" for
// flows, "###0.0" for the instruments). A bar is drawn at that value, so that
// it stands as high as its mark says and a chart that writes the bar's own
// value beside it writes it in that form.
inline double ChartMarkValue(double Value, int Decimals) {
  const double unit = std::pow(10.0, Decimals);
  return std::round(Value * unit) / unit;
}
