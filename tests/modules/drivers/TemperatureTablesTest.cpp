// The characteristics of the temperature family against independent
// reference points, and the conversions over them: resistance to
// temperature, the EMF table of a thermocouple type and the EMF to
// temperature of the thermocouple models.
#include <gtest/gtest.h>

#include <cmath>

#include "modules/drivers/RtdTables.h"
#include "modules/drivers/Thermocouples.h"
#include "modules/drivers/tpRp2a.h"
#include "modules/drivers/tpRp2c.h"
#include "modules/drivers/tpRp2h.h"
#include "modules/drivers/tpRp2j.h"
#include "modules/drivers/tpRp2u.h"
#include "modules/drivers/tpRp3a.h"
#include "modules/drivers/tpRp3h.h"
#include "modules/drivers/tpRp6h.h"

namespace {

double TableR(uint8_t table, double t) {
  const TRtdTable& r = RtdTable(table);
  return r.R[static_cast<size_t>((t - r.FirstT) / 10)];
}

// The EMF table entry of t °C.
double Entry(const TtpRpx7& m, int t) { return m.GetEmfTable(static_cast<size_t>(t + kEmfTableZero)); }

TtpRpx7 WithTable(int32_t gost) {
  TtpRpx7 m;
  m.SetGost(gost);
  return m;
}

}  // namespace

// Each table against the standard its characteristic comes from, at 0 °C,
// 100 °C and below 0 °C. Tolerances: 0.005 ohm where the table is the
// standard's equation rounded to 0.01 ohm; more where the stored table
// follows an older edition of its characteristic, by as much as it departs.
TEST(RtdCharacteristics, ReferencePoints) {
  const struct {
    uint8_t table;
    double t, r, tolerance;
    const char* source;
  } points[] = {
      // Platinum W100 = 1.3910 (alpha 0.00391: A 3.9690e-3, B -5.841e-7,
      // C -4.330e-12): the table keeps within 0.01 ohm up to 200 °C.
      {0, -100, 59.64, 0.01, "Pt 1.3910"},
      {0, -50, 80.00, 0.01, "Pt 1.3910"},
      {0, 0, 100.00, 0.005, "Pt 1.3910"},
      {0, 100, 139.11, 0.01, "Pt 1.3910"},
      // Copper W100 = 1.4280 (A 4.28e-3; below 0 °C B -6.2032e-7, C
      // 8.5154e-10): the table runs up to 0.02 ohm below the equation.
      {1, -100, 56.54, 0.02, "Cu 1.4280"},
      {1, -50, 78.46, 0.02, "Cu 1.4280"},
      {1, 0, 100.00, 0.005, "Cu 1.4280"},
      {1, 100, 142.80, 0.02, "Cu 1.4280"},
      // The short platinum table matches IEC 60751 above 0 °C; below, it
      // follows an older curve up to 0.07 ohm lower.
      {2, -70, 72.33, 0.07, "Pt short"},
      {2, -50, 80.31, 0.07, "Pt short"},
      {2, 0, 100.00, 0.005, "Pt short"},
      {2, 50, 119.40, 0.01, "Pt short"},
      {2, 70, 127.08, 0.01, "Pt short"},
      // Pt100 of IEC 60751, its published table.
      {3, -110, 56.19, 0.005, "Pt100"},
      {3, -100, 60.26, 0.005, "Pt100"},
      {3, -50, 80.31, 0.005, "Pt100"},
      {3, 0, 100.00, 0.005, "Pt100"},
      {3, 100, 138.51, 0.005, "Pt100"},
      {3, 500, 280.98, 0.005, "Pt100"},
      // Copper W100 = 1.4260, R = R0 (1 + 0.00426 t): within 0.03 ohm.
      {4, -50, 78.70, 0.03, "Cu 1.4260"},
      {4, 0, 100.00, 0.005, "Cu 1.4260"},
      {4, 100, 142.60, 0.03, "Cu 1.4260"},
      // Copper 53 ohm, W100 = 1.4260.
      {5, -50, 41.71, 0.005, "Cu 53"},
      {5, 0, 53.00, 0.005, "Cu 53"},
      {5, 100, 75.58, 0.005, "Cu 53"},
  };
  for (const auto& p : points) EXPECT_NEAR(TableR(p.table, p.t), p.r, p.tolerance + 1e-9) << p.source << " at " << p.t;

  // Every table rises, with no step far off its neighbours (a mistyped
  // entry shows as a kink).
  for (uint8_t i = 0; i < kRtdTableCount; ++i) {
    const auto& r = RtdTable(i).R;
    for (size_t k = 1; k < r.size(); ++k) EXPECT_GT(r[k], r[k - 1]) << "table " << int(i) << " entry " << k;
    for (size_t k = 1; k + 1 < r.size(); ++k)
      EXPECT_LT(std::fabs(r[k + 1] - 2 * r[k] + r[k - 1]), 0.3) << "table " << int(i) << " entry " << k;
  }
}

// The converted range of each table: both bounds convert, 0.01 ohm beyond
// gives the marker of its side.
TEST(RtdCharacteristics, RangeEndsAndMarkers) {
  const struct {
    int32_t gost;
    double r, t;
  } cases[] = {
      {4, 138.51, 100},  {4, 56.19, -110}, {4, 56.18, -300}, {4, 284.30, 510},        {4, 284.31, 3000},
      {3, 76.28, -60},   {3, 76.27, -300}, {3, 123.24, 60},  {3, 123.25, 3000},       {6, 41.71, -50},
      {6, 41.70, -300},  {6, 93.64, 180},  {6, 93.65, 3000}, {5, 78.69, -50},         {5, 180.97, 190},
      {5, 180.98, 3000}, {2, 16.28, -190}, {2, 16.27, -300}, {1, 100.00, 0},          {1, 103.96, 10},
      {1, 101.98, 5},    {4, 3000, 3000},  {4, 0, -300},     {4, std::nan(""), -300},
  };
  for (const auto& c : cases) EXPECT_NEAR(WithTable(c.gost).RtoT(c.r), c.t, 1e-9) << c.gost << " " << c.r;

  // ГОСТ codes 2..6 select tables 1..5, every other code table 0.
  const struct {
    int32_t gost;
    uint8_t table;
  } codes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 0}, {-1, 0}};
  for (const auto& c : codes) EXPECT_EQ(WithTable(c.gost).GetTableType(), c.table) << c.gost;
  TtpRpx7 m;
  m.SetGost(6);
  m.SetGost(1);
  EXPECT_EQ(m.GetSlope(0), WithTable(0).GetSlope(0)) << "the slopes follow the table";
  EXPECT_EQ(m.GetSlope(64), m.GetSlope(63));
}

// The EMF table of each type against the published reference tables. The
// ITS-90 types are their functions rounded to 0.001 mV, as the tables are:
// tolerance 0.001 mV. A-1 and L against the national tables, whose
// polynomials reproduce them within 0.002 mV; and M below 0 °C
// against values computed from those published polynomials.
TEST(Thermocouples, ReferencePoints) {
  const struct {
    char letter;
    int32_t subtype;
    double tolerance;
    std::vector<std::pair<int, double>> points;
  } types[] = {
      {'K',
       0,
       0.001,
       {{-270, -6.458},
        {-200, -5.891},
        {-100, -3.554},
        {0, 0.0},
        {100, 4.096},
        {350, 14.293},
        {500, 20.644},
        {1000, 41.276},
        {1372, 54.886}}},
      {'J',
       0,
       0.001,
       {{-210, -8.095}, {-100, -4.633}, {100, 5.269}, {350, 19.090}, {760, 42.919}, {1000, 57.953}, {1200, 69.553}}},
      {'T', 0, 0.001, {{-270, -6.258}, {-200, -5.603}, {-100, -3.379}, {100, 4.279}, {350, 17.819}, {400, 20.872}}},
      {'E', 0, 0.001, {{-270, -9.835}, {-100, -5.237}, {100, 6.319}, {350, 24.964}, {1000, 76.373}}},
      {'N',
       0,
       0.001,
       {{-270, -4.345}, {-200, -3.990}, {-100, -2.407}, {100, 2.774}, {350, 11.136}, {1000, 36.256}, {1300, 47.513}}},
      {'R', 0, 0.001, {{-50, -0.226}, {100, 0.647}, {350, 2.896}, {1000, 10.506}, {1500, 17.451}, {1768, 21.101}}},
      {'S', 0, 0.001, {{-50, -0.236}, {100, 0.646}, {350, 2.786}, {1000, 9.587}, {1500, 15.582}, {1768, 18.693}}},
      {'B', 0, 0.001, {{100, 0.033}, {200, 0.178}, {350, 0.596}, {1000, 4.834}, {1500, 10.099}, {1820, 13.820}}},
      {'A', 1, 0.002, {{100, 1.337}, {500, 7.908}, {1000, 16.127}, {1450, 22.651}, {2500, 33.640}}},
      {'A', 2, 0.002, {{100, 1.338}, {1000, 16.289}, {1800, 27.232}}},
      {'A', 3, 0.002, {{100, 1.319}, {1000, 15.980}, {1800, 26.773}}},
      {'L', 0, 0.002, {{-200, -9.488}, {-100, -5.641}, {100, 6.862}, {200, 14.560}, {500, 40.299}, {800, 66.466}}},
      {'M', 0, 0.002, {{-200, -6.154}, {-100, -3.715}, {100, 4.722}}},
  };
  for (const auto& type : types) {
    TtpRpx7 m;
    m.SetThermocouple(static_cast<char>(std::tolower(type.letter)), type.subtype);
    for (const auto& [t, e] : type.points) {
      EXPECT_NEAR(Entry(m, t), e, type.tolerance) << type.letter << type.subtype << " at " << t;
      EXPECT_NEAR(TtpRpx7::EmfOf(type.letter, type.subtype, t), e, type.tolerance) << type.letter << " at " << t;
    }
  }
}

// Beyond the function: lines through the origin, every entry to 0.001 mV.
TEST(Thermocouples, TableBeyondTheFunction) {
  TtpRpx7 k;
  k.SetThermocouple('K', 0);
  EXPECT_EQ(k.GetTcLetter(), 'K');
  EXPECT_EQ(k.GetEmfTable(300), 0.000);
  EXPECT_EQ(k.GetEmfTable(1300), 41.276);
  EXPECT_EQ(k.GetEmfTable(30), -6.458);
  EXPECT_EQ(k.GetEmfTable(0), -7.176) << "-6.458 · 300 / 270";
  EXPECT_EQ(k.GetEmfTable(4095), std::round(54.886 / 1372 * 3795 * 1000) / 1000);
  for (size_t i = 0; i < kEmfTableSize; ++i)
    ASSERT_EQ(k.GetEmfTable(i), std::round(k.GetEmfTable(i) * 1000) / 1000) << i;

  TtpRpx7 t;
  t.SetThermocouple('T', 0);
  EXPECT_EQ(t.GetEmfTable(700), 20.872);

  // Type B: the line of E(98) runs from -300 up to 97 °C (entries rounded
  // to 0.001 mV).
  TtpRpx7 b;
  b.SetThermocouple('b', 0);
  EXPECT_EQ(Entry(b, 0), 0);
  EXPECT_NEAR(Entry(b, 49), Entry(b, 98) / 2, 0.001);
  EXPECT_EQ(Entry(b, -98), -Entry(b, 98));
  EXPECT_NEAR(Entry(b, 98), TtpRpx7::EmfOf('B', 0, 98), 0.0005);

  // The subtype matters to type A only; A with another subtype is A-1.
  TtpRpx7 a0, a1;
  a0.SetThermocouple('A', 7);
  a1.SetThermocouple('A', 1);
  EXPECT_EQ(a0.EmfTableOf(), a1.EmfTableOf());
  EXPECT_EQ(a0.GetTcSubtype(), 7);

  TtpRpx7 x;
  EXPECT_EQ(x.GetEmfTable(1000), 0) << "nothing before a type is set";
  x.SetThermocouple('X', 0);
  for (size_t i : {size_t{0}, size_t{300}, size_t{4095}}) EXPECT_EQ(x.GetEmfTable(i), -3000.0);
  EXPECT_EQ(TtpRpx7::EmfOf('X', 0, 100), -3000.0);
}

// The EMF of the cold junction read from the table is added, the sum
// converted back. Above the table HighLimit + 1, below it the marker of a
// reading below its table.
TEST(Thermocouples, EmfToTemperature) {
  TtpRp3h m;
  m.SetThermocoupleType("K");
  const TEmfConversion& conv = m.Conversion();
  EXPECT_EQ(conv.TableEmf(20), 0.798);
  EXPECT_NEAR(conv.TableEmf(20.5), (conv.Table(320) + conv.Table(321)) / 2, 1e-12);
  EXPECT_NEAR(conv.TableEmf(-0.5), -0.5 * 0.039, 1e-12) << "the fraction of a negative t is negative";
  EXPECT_EQ(conv.TableEmf(-400), conv.Table(0));
  EXPECT_EQ(conv.TableEmf(4000), conv.Table(4095));

  const struct {
    double e, coldJunction, t;
  } cases[] = {
      {0, 20, 20},     {40.478, 20, 1000}, {41.276, 0, 1000}, {-5.891, 0, -200}, {0.417, 0, 10.5},
      {0, -270, -270}, {0, 1820, 1820},    {-7.176, 0, -300}, {-7.177, 0, -300}, {200, 0, 1821},
  };
  for (const auto& c : cases) EXPECT_NEAR(m.EmfToT(c.e, c.coldJunction), c.t, 1e-6) << c.e << " at " << c.coldJunction;
  EXPECT_EQ(conv.FindSegment(conv.Table(0)), 1);
  EXPECT_EQ(conv.FindSegment(conv.Table(1300)), 1300);
  EXPECT_EQ(conv.FindSegment(conv.Table(1300) + 0.0001), 1301);

  // A type no function gives converts nothing: a sum at or above its one
  // value reads HighLimit + 1, below it the marker.
  m.SetThermocoupleType("x");
  for (double e : {0.0, 3000.0, 5000.0}) EXPECT_EQ(m.EmfToT(e, 0), 1821) << e;
  EXPECT_EQ(m.EmfToT(-1, 0), -300);

  // A slope of 0 (two equal entries) takes the slope before it.
  TEmfConversion flat;
  std::vector<double> table(kEmfTableSize);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<double>(i) / 100;
  table[1001] = table[1000];
  flat.Build(table);
  EXPECT_EQ(flat.Slope(1001), flat.Slope(1000));
  EXPECT_NEAR(flat.Slope(0), 100, 1e-9);
}

TEST(Thermocouples, TypeOfTheText) {
  const struct {
    const char* text;
    char letter;
    int32_t subtype;
  } cases[] = {
      {"S", 'S', 0},  {"  r ", 'R', 0}, {"a-2", 'A', 2}, {"A - 3", 'A', 3}, {"A-1", 'A', 1},   {"A-4", 'K', 0},
      {"KX", 'K', 0}, {"", 'K', 0},     {"   ", 'K', 0}, {"x", 'X', 0},     {"\tL\t", 'L', 0}, {"A-\t1", 'K', 0},
  };
  for (const auto& c : cases) {
    const TTcType type = ParseTcType(c.text);
    EXPECT_EQ(type.Letter, c.letter) << '"' << c.text << '"';
    EXPECT_EQ(type.Subtype, c.subtype) << '"' << c.text << '"';
  }
}

// What each model's constructor sets: its description and limits, and the
// status the limits leave (the thermocouple models' low limit -270 is
// refused).
TEST(TemperatureModelValues, Constructors) {
  const TtpRp2a rp2a;
  const TtpRp2c rp2c;
  const TtpRp2h rp2h;
  const TtpRp2j rp2j;
  const TtpRp2u rp2u;
  const TtpRp3a rp3a;
  const TtpRp3h rp3h;
  const TtpRp6h rp6h;
  const struct {
    const TtpRpx7& m;
    const char* description;
    double high, low;
    int32_t status;
    uint8_t table;
  } models[] = {
      {rp2a, "Модуль измерения температуры по RTD (ЛАМ-Rp2a)", 60, -60, stOk, 0},
      {rp2c, "Модуль измерения температуры по RTD (ЛАМ-Rp2c) (4*8 каналов)", 120, -10, stOk, 0},
      {rp2h, "Модуль измерения температуры и тока (ЛАМ-Rp2h)", 60, -60, stOk, 0},
      {rp2j, "Модуль измерения температуры и тока (ЛАМ-Rp2j)", 60, -60, stOk, 0},
      {rp2u, "Модуль измерения температуры и тока (ЛАМ-Rp2u)", 60, -60, stOk, 0},
      {rp3a, "Модуль измерения температуры термопары (ЛАМ-Rp3a)", 1820, 0, stLowLimit, 1},
      {rp3h, "Модуль измерения температуры термопары (ЛАМ-Rp3h)", 1820, 0, stLowLimit, 1},
      {rp6h, "Модуль измерения температуры термопары (ЛАМ-Rp6h)", 1820, 0, stLowLimit, 1},
  };
  for (const auto& e : models) {
    EXPECT_EQ(e.m.GetDescription(), e.description);
    EXPECT_EQ(e.m.GetHighLimit(), e.high) << e.description;
    EXPECT_EQ(e.m.GetLowLimit(), e.low) << e.description;
    EXPECT_EQ(e.m.GetStatus(), e.status) << e.description;
    EXPECT_EQ(e.m.GetTableType(), e.table) << e.description;
    EXPECT_TRUE(e.m.GetColdJunctionFromModule());
    EXPECT_EQ(e.m.GetRx(), 100.0);
    EXPECT_EQ(e.m.GetRref(), 100.0);
    EXPECT_EQ(e.m.GetRrefGroup(4), 100.0);
    EXPECT_EQ(e.m.GetUref(), 2500.0);
  }
  EXPECT_EQ(rp3h.GetURange(6), 80.0);
  EXPECT_EQ(rp6h.GetURange(1), 80.0);
  EXPECT_EQ(rp3a.GetURange(3), 0) << "until loaded";
}

TEST(TemperatureModelValues, SettersKeepTheirRanges) {
  TtpRpx7 m;
  using Set = void (TtpRpx7::*)(double);
  using Get = double (TtpRpx7::*)() const;
  const struct {
    const char* what;
    Set set;
    Get get;
    double x, kept;
    int32_t status;
  } cases[] = {
      {"Rref", &TtpRpx7::SetRref, &TtpRpx7::GetRref, 4.99, 100, stOutOfRange},
      {"Rref", &TtpRpx7::SetRref, &TtpRpx7::GetRref, 5, 5, stOk},
      {"Rref", &TtpRpx7::SetRref, &TtpRpx7::GetRref, 5000.1, 5, stOutOfRange},
      {"RrefGroup1", &TtpRpx7::SetRrefGroup1, &TtpRpx7::GetRrefGroup1, 5000, 5000, stOk},
      {"RrefGroup2", &TtpRpx7::SetRrefGroup2, &TtpRpx7::GetRrefGroup2, 1, 100, stOutOfRange},
      {"ColdJunctionT", &TtpRpx7::SetColdJunctionT, &TtpRpx7::GetColdJunctionT, -270, -270, stOk},
      {"ColdJunctionT", &TtpRpx7::SetColdJunctionT, &TtpRpx7::GetColdJunctionT, 1820.5, -270, stOutOfRange},
      {"ColdJunctionT", &TtpRpx7::SetColdJunctionT, &TtpRpx7::GetColdJunctionT, -999, -270, stOutOfRange},
      {"Tks1", &TtpRpx7::SetTks1, &TtpRpx7::GetTks1, -1e9, -1e9, stOk},
      {"TempKor", &TtpRpx7::SetTempKor, &TtpRpx7::GetTempKor, 121.439, 121.439, stOk},
  };
  for (const auto& c : cases) {
    m.SetStatus(stOffline);
    (m.*c.set)(c.x);
    EXPECT_EQ((m.*c.get)(), c.kept) << c.what << " " << c.x;
    EXPECT_EQ(m.GetStatus(), c.status) << c.what << " " << c.x;
  }

  // Indexed setters: an index outside 1..32 changes nothing, with status 0.
  m.SetCorr(33, 1.0);
  EXPECT_EQ(m.GetStatus(), stOk);
  m.SetCorr(5, 5000.1);
  EXPECT_EQ(m.GetStatus(), stOutOfRange);
  EXPECT_EQ(m.GetCorr(5), 0);
  m.SetCorr(32, -0.1);
  EXPECT_EQ(m.GetCorr(32), static_cast<float>(-0.1)) << "read back in single precision";
  m.SetSensorNo(1, 100);
  EXPECT_EQ(m.GetStatus(), stOutOfRange);
  m.SetSensorNo(1, 99);
  EXPECT_EQ(m.GetSensorNo(1), 99);
  m.SetSensorNo(0, 5);
  EXPECT_EQ(m.GetStatus(), stOk);
  EXPECT_EQ(m.GetSensorNo(0), 0);

  // Silently ignored outside their ranges, status untouched.
  m.SetStatus(stOffline);
  for (double x : {0.0, 5000.0}) m.SetUref(x);
  for (double x : {10.0, 5000.0}) m.SetShunt2(x);
  EXPECT_EQ(m.GetUref(), 2500);
  EXPECT_EQ(m.GetShunt2(), 0);
  m.SetShunt2(10.01);
  EXPECT_EQ(m.GetShunt2(), 10.01);
  EXPECT_EQ(m.GetStatus(), stOffline);

  TtpRp2h h;
  h.SetShunt(10);
  h.SetUref(5000);
  EXPECT_EQ(h.GetShunt(), 0);
  EXPECT_EQ(h.GetUref(), 2500) << "the reference of the current input";
  h.SetUref(1250);
  EXPECT_EQ(h.GetUref(), 1250);
  EXPECT_EQ(static_cast<const TtpRpx7&>(h).GetUref(), 2500) << "the family's reference is another";

  // Nothing to derive while offline, and nothing stored.
  EXPECT_EQ(m.GetModuleT(), 0);
  EXPECT_EQ(m.GetCurrent1(), 0);
  EXPECT_EQ(m.GetCurrentShunt2(), 0);
  EXPECT_EQ(m.GetGroupTx(0), -300);
  EXPECT_EQ(m.GetGroupTx(9), -300);
  EXPECT_EQ(m.GetGroupRx(9), 0);
  EXPECT_EQ(m.MeasureTx(), -300);
  EXPECT_EQ(m.ReadRaw3(), -300);
  EXPECT_EQ(m.GetStatus(), stOffline) << "no exchange offline";
}

// The coefficient a reference resistor would need to explain its deviation;
// none at the temperature it was adjusted at.
TEST(TemperatureModelValues, TksEstimate) {
  EXPECT_NEAR(TRp2uUnit::TksEstimate(100, 100.1, 25, 15), -100, 1e-6);
  EXPECT_EQ(TRp2uUnit::TksEstimate(100, 100.1, 25, 25), 0);
}
