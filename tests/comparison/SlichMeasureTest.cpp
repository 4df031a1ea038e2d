// The comparison of a working meter against the control line, against
// hand-worked numbers.
#include "comparison/SlichMeasure.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/Numbers.h"

namespace {

using Q = TSlichMeasure;

// A data block as the station program sends it: the header, the value lines
// given, the end line.
platform::TStringList DataBlock(const std::vector<std::string>& values) {
  platform::TStringList list;
  list.Add("DataForSlich:");
  for (const std::string& v : values) list.Add(v);
  list.Add("EndDataForSlich");
  return list;
}

// Viscosity, density at 20 °C, then control and working line: temperature,
// pressure, frequency, flow, K-factor.
std::vector<std::string> Block(const std::string& fw, const std::string& fc = "500") {
  return {"12,5", "850", "20", "30", "0", "0,5", fc, fw, "100", "96", "1000", "960"};
}

class SlichMeasure : public ::testing::Test {
 protected:
  SlichMeasure() { platform::SetSystemDecimalSeparator(','); }

  TSlichMeasure m;
};

// The worked example. Density at 20 °C 850 kg/m³; the control line at 20 °C
// and 0 MPa, so CTLc = CPLc = 1; the working line at 30 °C and 0.5 MPa:
//   CTLw = exp(-b·10·(1 + 0.8·b·10)), b = 613.9723 / 850² = 0.00084978865
//        = 0.99148083772
//   CPLw = 1 / (1 - F·5·0.0001), r = 10⁶ / 850² = 1.3840830450,
//        F = exp(-1.6208 + 0.00021592·30 + 0.87096·r + 0.0042092·30·r)
//        = 1.00039581181
// With Kc 1000 and Fc 500, K = 1000 · Fw · CTLw · CPLw / 500 = 2 · Fw · 0.99187327754:
//   Fw 480: K = 952.19834644, deviation (K - 960) / K · 100 = -0.81933072
//   Fw 481: K = 954.18209300, deviation -0.60972712
//   Fw 479: K = 950.21459989, deviation -1.02980949
// Over the four polls 480, 481, 479, 480 the means are K 952.19834644 and
// deviation -0.81954951.
TEST_F(SlichMeasure, FourPollsGiveTheActualKFactorAndDeviation) {
  const struct {
    const char* fw;
    double k, deviation;
  } polls[] = {{"480", 952.19834644285, -0.81933071889},
               {"481", 954.18209299794, -0.60972712072},
               {"479", 950.21459988776, -1.02980948866},
               {"480", 952.19834644285, -0.81933071889}};
  m.Start();
  int n = 0;
  for (const auto& p : polls) {
    ASSERT_TRUE(m.ReadDataBlock(DataBlock(Block(p.fw))));
    EXPECT_NEAR(m.Values[Q::kKoefFact].Cur, p.k, 1e-9) << p.fw;
    EXPECT_NEAR(m.Values[Q::kDeviation].Cur, p.deviation, 1e-9) << p.fw;
    EXPECT_EQ(m.AddPoll(4), ++n == 4);
  }
  EXPECT_NEAR(m.Values[Q::kKoefFact].Mean, 952.19834644285, 1e-9);
  EXPECT_NEAR(m.Values[Q::kDeviation].Mean, -0.81954951179, 1e-9);
  const std::array<std::string, 15> expected = {"3",       "12,500",  "850,000", "20,000",   "30,000",
                                                "0,000",   "0,500",   "500,000", "480,000",  "100,000",
                                                "96,000",  "1000,000", "960,000", "952,198", "-0,820"};
  EXPECT_EQ(m.ResultColumn(3, ','), expected);

  // The next measurement's means start from its first poll; the quantities
  // of the block start from 0.
  m.Finish();
  EXPECT_FALSE(m.Measuring);
  EXPECT_EQ(m.PollCount, 0);
  EXPECT_EQ(m.Values[Q::kFlowW].Cur, 0);
  m.Start();
  ASSERT_TRUE(m.ReadDataBlock(DataBlock(Block("481"))));
  EXPECT_TRUE(m.AddPoll(1));
  EXPECT_NEAR(m.Values[Q::kKoefFact].Mean, 954.18209299794, 1e-9);
}

TEST_F(SlichMeasure, ControlFrequencyNotAbove1GivesNoKFactor) {
  for (const char* fc : {"1", "1,0", "0,5", "0", "-3", "err"}) {
    SCOPED_TRACE(fc);
    TSlichMeasure one;
    one.Start();
    ASSERT_TRUE(one.ReadDataBlock(DataBlock(Block("480", fc))));
    EXPECT_EQ(one.Values[Q::kKoefFact].Cur, 0);
    EXPECT_EQ(one.Values[Q::kDeviation].Cur, 1000.0);
    EXPECT_TRUE(one.AddPoll(1));
    const auto rows = one.ResultColumn(2, ',');
    EXPECT_EQ(rows[13], "0,000");
    EXPECT_EQ(rows[14], "******");
  }
  // Just above 1 Hz the meter is compared.
  ASSERT_TRUE(m.ReadDataBlock(DataBlock(Block("480", "1,001"))));
  EXPECT_GT(m.Values[Q::kKoefFact].Cur, 0);
}

TEST_F(SlichMeasure, DeviationAbove100PercentIsStarred) {
  const struct {
    const char* kw;  // configured K-factor of the working line
    const char* shown;
  } cases[] = {{"-1000", "******"}, {"0", "100,000"}, {"-0,01", "******"}, {"0,01", "99,999"}, {"960", "-0,819"}};
  for (const auto& c : cases) {
    TSlichMeasure one;
    std::vector<std::string> values = Block("480");
    values[11] = c.kw;
    ASSERT_TRUE(one.ReadDataBlock(DataBlock(values)));
    one.AddPoll(1);
    EXPECT_EQ(one.ResultColumn(1, ',')[14], c.shown) << c.kw;
  }
}

TEST_F(SlichMeasure, ShortBlocksKeepTheRestAndBadBlocksChangeNothing) {
  ASSERT_TRUE(m.ReadDataBlock(DataBlock(Block("480"))));
  // Eight value lines: quantities 0 to 7; flows and K-factors stay.
  ASSERT_TRUE(m.ReadDataBlock(DataBlock({"13", "860", "21", "31", "0,1", "0,6", "510", "err"})));
  const double expected[12] = {13, 860, 21, 31, 0.1, 0.6, 510, 0, 100, 96, 1000, 960};
  for (int q = 0; q < 12; ++q) EXPECT_EQ(m.Values[q].Cur, expected[q]) << q;
  EXPECT_EQ(m.Values[Q::kKoefFact].Cur, 0);  // the working frequency read as 0

  const double before = m.Values[Q::kVisc].Cur;
  const std::vector<std::vector<std::string>> bad = {
      {"1", "DataForSlich:", "2"},                      // no end line
      {"1", "EndDataForSlich"},                         // no header
      {"DataForSlich:", "EndDataForSlich"},             // no value line
      {"EndDataForSlich", "1", "DataForSlich:", "2"},   // end before the header
      {},
  };
  for (const auto& lines : bad) {
    platform::TStringList list;
    for (const std::string& l : lines) list.Add(l);
    EXPECT_FALSE(m.ReadDataBlock(list));
    EXPECT_EQ(m.Values[Q::kVisc].Cur, before);
  }
  // Header and end line are found without regard to case.
  platform::TStringList mixed;
  for (const char* l : {"x", "dataforslich:", "7", "ENDDATAFORSLICH"}) mixed.Add(l);
  EXPECT_TRUE(m.ReadDataBlock(mixed));
  EXPECT_EQ(m.Values[Q::kVisc].Cur, 7);
}

TEST_F(SlichMeasure, ZeroPollsEndAtTheFirstPoll) {
  m.Start();
  ASSERT_TRUE(m.ReadDataBlock(DataBlock(Block("480"))));
  EXPECT_TRUE(m.AddPoll(0));
}

TEST(SlichCst, ConstantsBlock) {
  const struct {
    std::vector<std::string> lines;
    bool read;
    std::string station;
    std::optional<int> count;
    std::optional<std::string> qmax;
  } cases[] = {
      {{"CstForSlich:", "7", "4", "250,5", "EndCstForSlich"}, true, "7", 4, "250,5"},
      {{"CstForSlich:", "7", "x", "EndCstForSlich"}, true, "7", 0, std::nullopt},
      {{"CstForSlich:", "7", "EndCstForSlich"}, true, "7", std::nullopt, std::nullopt},
      // A station that is no number reads as 0: a client's text never
      // reaches the table file, where it could read as one of its markers.
      {{"CstForSlich:", "EndSlichTable_Col1", "4", "250", "EndCstForSlich"}, true, "0", 4, "250"},
      {{"CstForSlich:", " 12 ", "EndCstForSlich"}, true, "12", std::nullopt, std::nullopt},
      {{"CstForSlich:", "EndCstForSlich"}, false, "", std::nullopt, std::nullopt},
      {{"CstForSlich:", "7", "4", "250"}, false, "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    platform::TStringList list;
    for (const std::string& l : c.lines) list.Add(l);
    const std::optional<TSlichCst> cst = ReadCstBlock(list);
    ASSERT_EQ(cst.has_value(), c.read) << list.Text();
    if (!cst) continue;
    EXPECT_EQ(cst->Station, c.station);
    EXPECT_EQ(cst->Lines, c.count);
    EXPECT_EQ(cst->Qmax, c.qmax);
  }
}

}  // namespace
