#pragma once
// The resistance-thermometer characteristics the temperature modules convert
// with: six tables of the resistance (ohm, two decimals) at every 10 °C,
// selected by the ГОСТ code of the configuration files and requests.
#include <cstddef>
#include <cstdint>
#include <span>

struct TRtdTable {
  double FirstT;              // °C of R[0]
  std::span<const double> R;  // R[i] at FirstT + 10·i
  // The entries that bound the conversion; both convert.
  size_t Low;
  size_t High;
};

constexpr uint8_t kRtdTableCount = 6;

// Table 0..5.
const TRtdTable& RtdTable(uint8_t index);

// The table of a ГОСТ code: 2..6 select tables 1..5; 1, 0 and any other
// value table 0.
uint8_t RtdTableOfGost(int32_t code);

// The platinum Pt100 resistance (ohm) at t °C by the Callendar–Van Dusen
// equation (A = 3.9083e-3, B = -5.775e-7, C = -4.183e-12 below 0 °C).
double Pt100Resistance(double t);
