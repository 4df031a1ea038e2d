// Oil correction factors and the metering formulas against values worked out
// independently (high-precision arithmetic outside the program), and their
// fall-backs where the arithmetic fails.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/MeteringFormulas.h"
#include "engine/OilFactors.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void ExpectRel(long double actual, long double expected, long double rel) {
  EXPECT_LE(std::fabs(actual - expected), std::fabs(expected) * rel) << static_cast<double>(actual);
}

TAbcTable TwoRanges() {
  // Range 0: F/nu 1..8, K = 10·lg X + 480; range 1: 8..50, K = 2·lg²X − 4·lg X + 492.
  TAbcTable abc{};
  abc[0].Value = {1, 8, 0, 10, 480, 0};
  abc[1].Value = {8, 50, 2, -4, 492, 0};
  return abc;
}

}  // namespace

TEST(OilFactors, MatchTheFormulas) {
  struct Row {
    double ro, t, p;
    long double ctl, cpl;
  };
  const Row rows[] = {
      {850, 35.5, 1.2, 0.98677767369695454794L, 1.00098262142818573005L},
      {800, -10, 4.0, 1.02851634604138556948L, 1.00289020503954475082L},
      {1000, 60, 0.3, 0.975269531775394957019L, 1.0001848666074472932L},
      {650, 5, 6.3, 1.02164872226324524109L, 1.01040658572058775722L},
      {870, 20, 2.5, 1.0L, 1.00175677558524063404L},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.ro);
    ExpectRel(CalcCtl(r.ro, r.t), r.ctl, 1e-17L);
    ExpectRel(CalcCpl(r.ro, r.t, r.p), r.cpl, 1e-17L);
  }
}

TEST(OilFactors, ExactOnes) {
  for (double ro : {0.1, 650.0, 850.0, 1000.0}) EXPECT_EQ(CalcCtl(ro, 20), 1.0L) << ro;  // no temperature change
  for (double ro : {0.05, 0.0, -850.0}) {  // below 0.1
    EXPECT_EQ(CalcCtl(ro, 35), 1.0L) << ro;
    EXPECT_EQ(CalcCpl(ro, 35, 3), 1.0L) << ro;
  }
  EXPECT_EQ(CalcCpl(850, 35, 0), 1.0L);  // no pressure
  // Extreme temperatures take the factor to 0 (an underflow, not an error).
  EXPECT_EQ(CalcCtl(0.1, 25), 0.0L);
}

TEST(OilFactors, FailedArithmeticGivesOne) {
  // exp overflows for light densities even in extended precision.
  EXPECT_EQ(CalcCpl(5, 20, 1), 1.0L);
  EXPECT_EQ(CalcCpl(0.1, 20, 0.5), 1.0L);
  // Values that are not numbers (only possible from outside the engine).
  EXPECT_EQ(CalcCtl(kNaN, 30), 1.0L);
  EXPECT_EQ(CalcCtl(850, kInf), 1.0L);
  EXPECT_EQ(CalcCpl(850, kNaN, 1), 1.0L);
  EXPECT_EQ(CalcCpl(850, 20, kInf), 1.0L);
}

TEST(MeteringFormulas, KFactorFromTheAbcTable) {
  const TAbcTable abc = TwoRanges();
  struct Row {
    double x;
    double k;
  } rows[] = {
      {5, 486.98970004336019},    // range 0
      {10, 490},                  // range 1: lg 10 = 1
      {100, 490.97711813149452},  // above the last border: at 50 − 1e-7
      {0.5, 480.00000043429446},  // below range 0's lower border: at 1 + 1e-7
  };
  for (const auto& r : rows) EXPECT_NEAR(CalcKoefAbc(abc, r.x), r.k, 1e-10) << r.x;
}

TEST(MeteringFormulas, KFactorFallsBackToOne) {
  EXPECT_EQ(CalcKoefAbc(TAbcTable{}, 5), 1.0);  // all zero: X = 1e-7, K = 0
  TAbcTable zeroK{};
  zeroK[0].Value = {1, 100, 0, 0, 0, 0};
  EXPECT_EQ(CalcKoefAbc(zeroK, 5), 1.0);
  TAbcTable negative{};  // borders below 0: the logarithm of −1e-7
  negative[0].Value = {-5, -1, 1, 1, 1, 0};
  EXPECT_EQ(CalcKoefAbc(negative, 3), 1.0);
  TAbcTable huge{};  // K beyond a double
  huge[0].Value = {1, 100, 1e308, 0, 0, 0};
  EXPECT_EQ(CalcKoefAbc(huge, 50), 1.0);
}

TEST(MeteringFormulas, BackPressure) {
  EXPECT_NEAR(*CalcBackPressure(40, 250, 850, 20, 500), 0.094346740092284449, 1e-15);  // d ≥ 0.2 m
  EXPECT_NEAR(*CalcBackPressure(40, 150, 850, 20, 500), 0.16482502024650040, 1e-15);   // d < 0.2 m
  EXPECT_EQ(*CalcBackPressure(40, 250, 850, 0.005, 500), 0.0);                         // ν below 0.01
  EXPECT_FALSE(CalcBackPressure(40, 0, 850, 20, 500));                                 // diameter 0
}

TEST(MeteringFormulas, DensityFromThePeriod) {
  TKoefDns k;
  k.Value = {-1050, 0.2, 0.0016, -1e-5, 0.4, 1e-5, 1e-7, 0.03, -0.0002};
  EXPECT_NEAR(CalcDensityPeriod(k, 1000, 25, 0.5), 752.14697803125, 1e-10);
  k.Value[TKoefDns::k2] = 1e300;  // overflows
  EXPECT_EQ(CalcDensityPeriod(k, 1e5, 25, 0.5), 0.0);
}

TEST(MeteringFormulas, DensityAt20) {
  EXPECT_EQ(CalcDensity20(850, 20, 0), 850.0);  // both factors exactly 1
  struct Row {
    double ro, t, p, ro20;
  } rows[] = {
      {850, 35, 1.5, 859.74364758218290},
      {1200, 30, 1, 1005.5830249269304},   // starts from 1000
      {500, 15, 0.3, 594.34604597612175},  // starts from 600
  };
  for (const auto& r : rows) EXPECT_NEAR(CalcDensity20(r.ro, r.t, r.p), r.ro20, 1e-10) << r.ro;
  // CTL underflows to 0 at an absurd temperature: the division fails, the held density stays.
  EXPECT_EQ(CalcDensity20(850, 1e300, 0), 850.0);
  EXPECT_EQ(CalcDensity20(1200, 1e300, 0), 1000.0);
}

TEST(MeteringFormulas, DynamicViscosity) {
  TKoefVsk k;
  k.Value = {5, 20, 3};
  EXPECT_NEAR(*CalcViscosityDyn(k, 17, 3, 1.0, 800), 17.15, 1e-12);  // VQ of 1: (0.85 − 0.8)·3 + 17
  EXPECT_NEAR(*CalcViscosityDyn(k, 17, 3, 2.0, 800), 10.1875, 1e-12);  // 5 + 20/4 + 3/16
  k.Value = {-100, 0, 0};
  EXPECT_EQ(*CalcViscosityDyn(k, 17, 3, 2.0, 800), 1e-6);
  k.Value = {1.5e308, 1.5e308, 0};
  EXPECT_FALSE(CalcViscosityDyn(k, 17, 3, 1.0000001, 800));
}
