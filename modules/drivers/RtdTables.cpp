#include "modules/drivers/RtdTables.h"

#include <array>
#include <cmath>

namespace {

// Platinum, 100 ohm, W100 = 1.3910: -120..520 °C.
constexpr double kPlatinum1391[] = {
    51.37,  55.51,  59.64,  63.74,  67.83,  71.90,  75.96,  80.00,  84.03,  88.04,  92.04,  96.02,  100.00,
    103.96, 107.92, 111.86, 115.78, 119.70, 123.61, 127.50, 131.38, 135.25, 139.11, 142.96, 146.79, 150.61,
    154.43, 158.23, 162.02, 165.79, 169.56, 173.31, 177.05, 180.78, 184.50, 188.21, 191.90, 195.59, 199.26,
    202.92, 206.57, 210.21, 213.83, 217.44, 221.05, 224.64, 228.22, 231.78, 235.34, 238.88, 242.41, 245.93,
    249.44, 252.94, 256.43, 259.90, 263.36, 266.78, 270.25, 273.68, 277.09, 280.50, 283.89, 287.27, 290.64};

// Copper, 100 ohm, W100 = 1.4280: -200..200 °C.
constexpr double kCopper1428[] = {
    12.17,  16.28,  20.58,  25.14,  29.68,  34.21,  38.71,  43.19,  47.66,  52.10,  56.53,  61.01,  65.39,  69.75,
    74.11,  78.45,  82.78,  87.10,  91.41,  95.71,  100.00, 104.28, 108.56, 112.83, 117.11, 121.39, 125.67, 129.94,
    134.22, 138.50, 142.78, 147.05, 151.33, 155.61, 159.89, 164.16, 168.44, 172.72, 177.00, 181.27, 185.55};

// Platinum, 100 ohm, W100 = 1.3850, the short table: -70..70 °C.
constexpr double kPlatinumShort[] = {72.29,  76.28,  80.25,  84.21,  88.17,  92.13,  96.07, 100.00,
                                     103.90, 107.79, 111.67, 115.54, 119.40, 123.24, 127.07};

// Copper, 100 ohm, W100 = 1.4260: -50..200 °C.
constexpr double kCopper1426[] = {78.69,  82.95,  87.22,  91.48,  95.74,  100.00, 104.26, 108.52, 112.78,
                                  117.05, 121.31, 125.57, 129.83, 134.09, 138.35, 142.62, 146.88, 151.14,
                                  155.40, 159.66, 163.92, 168.19, 172.45, 176.71, 180.97, 185.23};

// Copper, 53 ohm, W100 = 1.4260: -50..180 °C.
constexpr double kCopper53[] = {41.71, 43.97, 46.23, 48.48, 50.74, 53.00, 55.26, 57.52, 59.77, 62.03, 64.29, 66.55,
                                68.81, 71.06, 73.32, 75.58, 77.84, 80.09, 82.35, 84.61, 86.87, 89.13, 91.38, 93.64};

// Pt100 (W100 = 1.3850) at -120, -110, ..., 520 °C, rounded to 0.01 ohm.
std::array<double, 65> Pt100Table() {
  std::array<double, 65> r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = std::round(Pt100Resistance(-120.0 + 10.0 * i) * 100) / 100;
  return r;
}

}  // namespace

double Pt100Resistance(double t) {
  constexpr double A = 3.9083e-3, B = -5.775e-7, C = -4.183e-12;
  double w = 1 + A * t + B * t * t;
  if (t < 0) w += C * (t - 100) * t * t * t;
  return 100 * w;
}

const TRtdTable& RtdTable(uint8_t index) {
  // Built on first use, so that a module made while statics start finds it.
  static const std::array<double, 65> pt100 = Pt100Table();
  static const std::array<TRtdTable, kRtdTableCount> tables = {{
      {-120, kPlatinum1391, 1, std::size(kPlatinum1391) - 2},
      {-200, kCopper1428, 1, std::size(kCopper1428) - 2},
      {-70, kPlatinumShort, 1, std::size(kPlatinumShort) - 2},
      {-120, pt100, 1, pt100.size() - 2},
      {-50, kCopper1426, 0, std::size(kCopper1426) - 2},
      {-50, kCopper53, 0, std::size(kCopper53) - 1},
  }};
  return tables[index < kRtdTableCount ? index : 0];
}

uint8_t RtdTableOfGost(int32_t code) { return code >= 2 && code <= 6 ? static_cast<uint8_t>(code - 1) : 0; }
