#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

namespace {

struct Point {
  double fnu, k;
};

// Points 0.. of line 1; the rest of the table stays free.
void SetPoints(TQenCalcA& e, const std::vector<Point>& points) {
  for (std::size_t p = 0; p < points.size(); ++p) {
    e.D.KoefTpr[1].Fnu[p] = points[p].fnu;
    e.D.KoefTpr[1].K[p] = points[p].k;
  }
}

std::vector<double> Fnu(const TQenCalcA& e, int count) {
  return {e.D.KoefTpr[1].Fnu.begin(), e.D.KoefTpr[1].Fnu.begin() + count};
}

// A working copy no fit would give, to see what a fit leaves alone.
TAbcTable Marked() {
  TAbcTable t{};
  for (int r = 0; r < qen::kRangesAbc; ++r)
    for (int c = 0; c < TAbcRange::kCount; ++c) t[r].Value[c] = 100 * r + c + 0.5;
  return t;
}

// K = 1000 + 10x - 2x^2 with x = log10(F/nu).
double Quadratic(double fnu) {
  const double x = std::log10(fnu);
  return 1000 + 10 * x - 2 * x * x;
}

}  // namespace

TEST(AbcFit, ExactQuadraticGivesItsCoefficientsAndNoError) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // Entered out of order; the fit sorts them in the table itself.
  SetPoints(e, {{100, 1012}, {1, 1000}, {10, 1008}});
  e.D.CopyAbc = Marked();
  e.UpdateAbc(1);

  EXPECT_EQ(Fnu(e, 3), (std::vector<double>{1, 10, 100}));
  EXPECT_EQ(e.D.KoefTpr[1].K[0], 1000);
  EXPECT_EQ(e.D.KoefTpr[1].K[2], 1012);
  // One range from the smallest to the largest F/nu: borders, A, B, C, error.
  EXPECT_EQ(e.D.CopyAbc[0].Value, (std::array<double, 6>{1, 100, -2, 10, 1000, 0}));
  for (int r = 1; r < qen::kRangesAbc; ++r) EXPECT_EQ(e.D.CopyAbc[r].Value, Marked()[r].Value) << r;
  EXPECT_TRUE(f.refresh.empty());
  // The line's own table is not touched.
  EXPECT_EQ(e.D.KoefTpr[1].Abc[0].Value, (std::array<double, 6>{}));
}

TEST(AbcFit, RangesSplitAtThePointsOrAtTheManualBorders) {
  struct Case {
    const char* what;
    bool manual;
    int points;
    std::vector<double> borders;  // lower borders of the rows written, then the upper of the last
  };
  const Case cases[] = {
      {"three points: one range", false, 3, {1, 3}},
      {"five points: split at the 3rd", false, 5, {1, 3, 5}},
      {"eight points: at the 3rd and 5th", false, 8, {1, 3, 5, 8}},
      {"ten points: at the 3rd, 5th and 7th", false, 10, {1, 3, 5, 7, 10}},
      {"manual borders", true, 10, {1, 4, 6, 8, 10}},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    e.SetCstSum(TCstSum::kRuchAbc, c.manual ? 1 : 0);
    for (int i = 0; i < 3; ++i) e.SetRuchAbc(i, 4 + 2 * i);
    // F/nu 1..n entered from the largest down; narrow ranges of close points
    // leave the coefficients a few digits short of exact.
    std::vector<Point> points;
    for (int p = c.points; p >= 1; --p) points.push_back({double(p), Quadratic(p)});
    SetPoints(e, points);
    e.D.CopyAbc = Marked();
    f.refresh.clear();
    e.UpdateAbc(1);

    std::vector<double> sorted;
    for (int p = 1; p <= c.points; ++p) sorted.push_back(p);
    EXPECT_EQ(Fnu(e, c.points), sorted) << c.what;
    const int ranges = static_cast<int>(c.borders.size()) - 1;
    for (int r = 0; r < qen::kRangesAbc; ++r) {
      const auto& row = e.D.CopyAbc[r].Value;
      if (r >= ranges) {
        EXPECT_EQ(row, Marked()[r].Value) << c.what << ", range " << r;
        continue;
      }
      EXPECT_EQ(row[TAbcRange::kFnuLow], c.borders[r]) << c.what << ", range " << r;
      EXPECT_EQ(row[TAbcRange::kFnuHigh], c.borders[r + 1]) << c.what << ", range " << r;
      EXPECT_NEAR(row[TAbcRange::kA], -2, 1e-5) << c.what << ", range " << r;
      EXPECT_NEAR(row[TAbcRange::kB], 10, 1e-5) << c.what << ", range " << r;
      EXPECT_NEAR(row[TAbcRange::kC], 1000, 1e-5) << c.what << ", range " << r;
      EXPECT_NEAR(row[TAbcRange::kErr], 0, 1e-9) << c.what << ", range " << r;
    }
    EXPECT_TRUE(f.refresh.empty()) << c.what;
  }
}

TEST(AbcFit, ErrorIsTheLargestDeviationInPercent) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // Four points: the fit can no longer pass through all of them.
  SetPoints(e, {{1, 1000}, {10, 1000}, {100, 1000}, {1000, 1010}});
  e.UpdateAbc(1);
  const TAbcRange& row = e.D.CopyAbc[0];
  double largest = 0;
  for (int p = 0; p < 4; ++p) {
    const double x = std::log10(e.D.KoefTpr[1].Fnu[p]);
    const double y = e.D.KoefTpr[1].K[p];
    const double fit = row.Value[TAbcRange::kA] * x * x + row.Value[TAbcRange::kB] * x + row.Value[TAbcRange::kC];
    largest = std::max(largest, std::fabs((y - fit) / y) * 100);
  }
  EXPECT_GT(largest, 0.01);
  EXPECT_DOUBLE_EQ(row.Value[TAbcRange::kErr], largest);
  // The largest F/nu is the upper border, even above the last range border.
  EXPECT_EQ(row.Value[TAbcRange::kFnuHigh], 1000);
}

TEST(AbcFit, WhatCannotBeFittedLeavesTheWorkingCopy) {
  struct Case {
    const char* what;
    std::vector<Point> points;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"two valid points", {{1, 1000}, {10, 1008}, {0.5, 1}}, {22}},
      // The count ends at the first point not in use, whatever follows it.
      {"a free point at position 1", {{1, 1000}, {0, 5}, {10, 1008}, {100, 1012}, {1000, 1010}}, {22}},
      // Range 0 fits; range 1 from 2.85 to 1049.9 holds only 3 and 4.
      {"a range short of points", {{1, 1000}, {2, 1003}, {3, 1004}, {4, 1005}, {2000, 1000}}, {23}},
      {"one F/nu three times: a singular system", {{10, 1000}, {10, 1001}, {10, 1002}}, {}},
      {"sums beyond the range of a double", {{1, 1e306}, {10, 1e306}, {100, 1e306}}, {}},
      {"a product beyond the range of a double", {{1, 1000}, {10, 1008}, {100, 1012}, {1e200, 1e200}}, {}},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    SetPoints(e, c.points);
    e.D.CopyAbc = Marked();
    e.UpdateAbc(1);
    for (int r = 0; r < qen::kRangesAbc; ++r) EXPECT_EQ(e.D.CopyAbc[r].Value, Marked()[r].Value) << c.what;
    EXPECT_EQ(f.refresh, c.codes) << c.what;
  }
}

TEST(AbcFit, ManualBorderThatLeavesARangeShortReports23) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  SetPoints(e, {{1, 1000}, {2, 1003}, {3, 1004}, {4, 1005}, {5, 1006}});
  e.SetCstSum(TCstSum::kRuchAbc, 1);
  e.SetRuchAbc(0, 1.5);  // range 0 from 0.095 to 1.575 holds point 1 alone
  f.refresh.clear();
  e.D.CopyAbc = Marked();
  e.UpdateAbc(1);
  EXPECT_EQ(f.refresh, (std::vector<int>{23}));
  EXPECT_EQ(e.D.CopyAbc[0].Value, Marked()[0].Value);
}

// The evaluation clamps F/nu into the rows' borders: a row whose borders run
// the wrong way would put every flow at one end of the table.
TEST(AbcFit, BordersAscendAndCoverThePoints) {
  auto quadratic = [](std::vector<double> fnus) {
    std::vector<Point> points;
    for (double x : fnus) points.push_back({x, Quadratic(x)});
    return points;
  };
  struct Case {
    const char* what;
    std::vector<Point> points;
    double manualBorder;  // 0: automatic borders
    std::vector<int> codes;
    std::array<double, 2> borders;  // of row 0 when fitted
  };
  const Case cases[] = {
      // A valid point below the lowest border takes no part in the span.
      {"a point below the lowest border", quadratic({0.05, 1, 10, 100}), 0, {}, {1, 100}},
      {"every point below the lowest border", quadratic({0.096, 0.097, 0.098}), 0, {22}, {}},
      {"a manual border above the points", quadratic({1, 2, 9.6, 9.7, 9.8}), 10, {23}, {}},
      {"a manual border below the points", quadratic({10.1, 10.2, 10.3, 50, 100}), 10, {23}, {}},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    e.SetCstSum(TCstSum::kRuchAbc, c.manualBorder > 0 ? 1 : 0);
    e.SetRuchAbc(0, c.manualBorder);
    SetPoints(e, c.points);
    e.D.CopyAbc = Marked();
    f.refresh.clear();
    e.UpdateAbc(1);
    EXPECT_EQ(f.refresh, c.codes) << c.what;
    if (!c.codes.empty()) {
      for (int r = 0; r < qen::kRangesAbc; ++r) EXPECT_EQ(e.D.CopyAbc[r].Value, Marked()[r].Value) << c.what;
      continue;
    }
    const auto& row = e.D.CopyAbc[0].Value;
    EXPECT_EQ(row[TAbcRange::kFnuLow], c.borders[0]) << c.what;
    EXPECT_EQ(row[TAbcRange::kFnuHigh], c.borders[1]) << c.what;
    EXPECT_NEAR(row[TAbcRange::kC], 1000, 1e-6) << c.what;
  }
}

TEST(AbcFit, RecalcRunsTheFitOnlyWhenAsked) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  SetPoints(e, {{1, 1000}, {10, 1008}, {100, 1012}});
  e.RecalcAbc(1, false);
  EXPECT_EQ(e.D.CopyAbc[0].Value, (std::array<double, 6>{}));
  e.RecalcAbc(1, true);
  EXPECT_EQ(e.D.CopyAbc[0].Value[TAbcRange::kC], 1000);
  // A line beyond the lines configured is no line.
  e.SetCntTpr(1);
  e.D.CopyAbc = Marked();
  e.UpdateAbc(1);
  EXPECT_EQ(e.D.CopyAbc[0].Value, Marked()[0].Value);
}
