#pragma once
// The colours of both windows. The system keeps a colour as a TColor,
// $00BBGGRR (blue in the high byte), as its form files and handlers write
// them; this table holds every one the windows use and converts them to
// Qt's colours in one place.
#include <QColor>
#include <cstdint>

using TColor = uint32_t;

// Named colours of the palette.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clWhite = 0xFFFFFF;

// Colours the windows give as numbers.
constexpr TColor clOrange = 0x0080FF;   // mass flow bars
constexpr TColor clAzure = 0xFF8000;    // density at 20 °C bars
constexpr TColor clPurple = 0xAA00AA;   // dynamic viscosity bars

inline QColor ToQColor(TColor Color) {
  return QColor(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
                static_cast<int>((Color >> 16) & 0xFF));
}
