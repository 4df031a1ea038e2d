#pragma once
// Thermocouple characteristics: the reference EMF functions of the types
// R, S, B, J, T, E, K, N (the ITS-90 functions), A-1, A-2, A-3, L and M, the
// EMF table of one type with 1 °C steps that a module converts with, and the
// conversion of a measured EMF to a temperature over such a table.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The EMF table: entry i holds the EMF (mV) at i - 300 °C, -300..3795 °C.
constexpr size_t kEmfTableSize = 4096;
constexpr int32_t kEmfTableZero = 300;
// The entries of a type that no function gives.
constexpr double kUnknownTypeEmf = -3000.0;
// The reading of a compensated EMF below the table's first entry, as a
// resistance below its table reads.
constexpr double kBelowEmfTableT = -300.0;

// The reference EMF (mV) of the type at t °C; -3000.0 for an unknown letter.
// The letter in either case; subtype 1..3 selects A-1..A-3, any other A-1.
double ReferenceEmf(char letter, int32_t subtype, double t);

// The EMF table of the type: its reference function between its lower and
// upper temperature, beyond them straight lines through the origin, every
// entry rounded to 0.001 mV; -3000.0 everywhere for an unknown letter.
std::vector<double> BuildEmfTable(char letter, int32_t subtype);

// A thermocouple type as a configuration line names it.
struct TTcType {
  char Letter;
  int32_t Subtype;
};
// The type of a НСХ text: trimmed, upper-cased, without blanks; one
// character is that letter, "A-1".."A-3" the type A with its subtype, and
// anything else type K.
TTcType ParseTcType(std::string_view text);

// A conversion table (a copy of an EMF table) with its inverse slopes.
class TEmfConversion {
 public:
  TEmfConversion();

  // Copies the table and computes the slopes (BuildEmfSlopes).
  void Build(const std::vector<double>& emfTable);

  // The EMF at t °C, interpolated within its 1 °C step.
  double TableEmf(double t) const;
  // The entry j (1..4095) with C[j-1] < x <= C[j], by a 12-step
  // successive approximation; at least 1.
  int32_t FindSegment(double x) const;
  // The hot-junction temperature of the EMF e measured against a cold
  // junction at `coldJunction` °C: `above` when the compensated EMF lies
  // above the table (and for every EMF over a table that holds one value
  // only), -300.0 below it.
  double EmfToT(double e, double coldJunction, double above) const;

  double Table(size_t i) const { return C_[i]; }
  double Slope(size_t i) const { return S_[i]; }

 private:
  std::vector<double> C_;
  std::vector<double> S_;
};
