#include "modules/drivers/Thermocouples.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>

namespace {

// Coefficients c0, c1, ... of E(t) = Σ cᵢ·tⁱ (mV, °C), one array per range.
// ITS-90 reference functions:
constexpr double kR1[] = {0.0,
                          0.528961729765e-02,
                          0.139166589782e-04,
                          -0.238855693017e-07,
                          0.356916001063e-10,
                          -0.462347666298e-13,
                          0.500777441034e-16,
                          -0.373105886191e-19,
                          0.157716482367e-22,
                          -0.281038625251e-26};
constexpr double kR2[] = {0.295157925316e+01,  -0.252061251332e-02, 0.159564501865e-04,
                          -0.764085947576e-08, 0.205305291024e-11,  -0.293359668173e-15};
constexpr double kR3[] = {0.152232118209e+03, -0.268819888545e+00, 0.171280280471e-03, -0.345895706453e-07,
                          -0.934633971046e-14};
constexpr double kS1[] = {0.0,
                          0.540313308631e-02,
                          0.125934289740e-04,
                          -0.232477968689e-07,
                          0.322028823036e-10,
                          -0.331465196389e-13,
                          0.255744251786e-16,
                          -0.125068871393e-19,
                          0.271443176145e-23};
constexpr double kS2[] = {0.132900444085e+01, 0.334509311344e-02, 0.654805192818e-05, -0.164856259209e-08,
                          0.129989605174e-13};
constexpr double kS3[] = {0.146628232636e+03, -0.258430516752e+00, 0.163693574641e-03, -0.330439046987e-07,
                          -0.943223690612e-14};
constexpr double kB1[] = {0.0,
                          -0.246508183460e-03,
                          0.590404211710e-05,
                          -0.132579316360e-08,
                          0.156682919010e-11,
                          -0.169445292400e-14,
                          0.629903470940e-18};
constexpr double kB2[] = {-0.389381686210e+01, 0.285717474700e-01,  -0.848851047850e-04,
                          0.157852801640e-06,  -0.168353448640e-09, 0.111097940130e-12,
                          -0.445154310330e-16, 0.989756408210e-20,  -0.937913302890e-24};
constexpr double kJ1[] = {0.0,
                          0.503811878150e-01,
                          0.304758369300e-04,
                          -0.856810657200e-07,
                          0.132281952950e-09,
                          -0.170529583370e-12,
                          0.209480906970e-15,
                          -0.125383953360e-18,
                          0.156317256970e-22};
constexpr double kJ2[] = {0.296456256810e+03,  -0.149761277860e+01, 0.317871039240e-02,
                          -0.318476867010e-05, 0.157208190040e-08,  -0.306913690560e-12};
constexpr double kT1[] = {0.0,
                          0.387481063640e-01,
                          0.441944343470e-04,
                          0.118443231050e-06,
                          0.200329735540e-07,
                          0.901380195590e-09,
                          0.226511565930e-10,
                          0.360711542050e-12,
                          0.384939398830e-14,
                          0.282135219250e-16,
                          0.142515947790e-18,
                          0.487686622860e-21,
                          0.107955392700e-23,
                          0.139450270620e-26,
                          0.797951539270e-30};
constexpr double kT2[] = {0.0,
                          0.387481063640e-01,
                          0.332922278800e-04,
                          0.206182434040e-06,
                          -0.218822568460e-08,
                          0.109968809280e-10,
                          -0.308157587720e-13,
                          0.454791352900e-16,
                          -0.275129016730e-19};
constexpr double kE1[] = {0.0,
                          0.586655087080e-01,
                          0.454109771240e-04,
                          -0.779980486860e-06,
                          -0.258001608430e-07,
                          -0.594525830570e-09,
                          -0.932140586670e-11,
                          -0.102876055340e-12,
                          -0.803701236210e-15,
                          -0.439794973910e-17,
                          -0.164147763550e-19,
                          -0.396736195160e-22,
                          -0.558273287210e-25,
                          -0.346578420130e-28};
constexpr double kE2[] = {0.0,
                          0.586655087100e-01,
                          0.450322755820e-04,
                          0.289084072120e-07,
                          -0.330568966520e-09,
                          0.650244032700e-12,
                          -0.191974955040e-15,
                          -0.125366004970e-17,
                          0.214892175690e-20,
                          -0.143880417820e-23,
                          0.359608994810e-27};
constexpr double kK1[] = {0.0,
                          0.394501280250e-01,
                          0.236223735980e-04,
                          -0.328589067840e-06,
                          -0.499048287770e-08,
                          -0.675090591730e-10,
                          -0.574103274280e-12,
                          -0.310888728940e-14,
                          -0.104516093650e-16,
                          -0.198892668780e-19,
                          -0.163226974860e-22};
constexpr double kK2[] = {-0.176004136860e-01, 0.389212049750e-01,  0.185587700320e-04, -0.994575928740e-07,
                          0.318409457190e-09,  -0.560728448890e-12, 0.560750590590e-15, -0.320207200030e-18,
                          0.971511471520e-22,  -0.121047212750e-25};
// Type K above 0 °C adds a0·exp(a1·(t - a2)²).
constexpr double kKa0 = 0.118597600000e+00, kKa1 = -0.118343200000e-03, kKa2 = 0.126968600000e+03;
constexpr double kN1[] = {0.0,
                          0.261591059620e-01,
                          0.109574842280e-04,
                          -0.938411115540e-07,
                          -0.464120397590e-10,
                          -0.263033577160e-11,
                          -0.226534380030e-13,
                          -0.760893007910e-16,
                          -0.934196678350e-19};
constexpr double kN2[] = {0.0,
                          0.259293946010e-01,
                          0.157101418800e-04,
                          0.438256272370e-07,
                          -0.252611697940e-09,
                          0.643118193390e-12,
                          -0.100634715190e-14,
                          0.997453389920e-18,
                          -0.608632456070e-21,
                          0.208492293390e-24,
                          -0.306821961510e-28};
// One polynomial each for all temperatures:
constexpr double kA1[] = {7.1564735e-4,   1.1951905e-2,  1.6672625e-5, -2.8287807e-8, 2.8397839e-11,
                          -1.8505007e-14, 7.3632123e-18, -1.6148878e-21, 1.4901679e-25};
constexpr double kA2[] = {-1.0850558e-4, 1.1642292e-2, 2.1280289e-5,   -4.4258402e-8, 5.5652058e-11,
                          -4.380131e-14, 2.022839e-17, -4.9354041e-21, 4.8119846e-25};
constexpr double kA3[] = {-1.0649133e-4,  1.1686475e-2,  1.8022157e-5,   -3.3436998e-8, 3.7081688e-11,
                          -2.5748444e-14, 1.0301893e-17, -2.0735944e-21, 1.467845e-25};
constexpr double kL[] = {-4.162693e-6,  6.331088e-2,    6.0118088e-5,  -7.9469796e-8, 9.3101891e-11,
                         -2.429963e-14, -2.6547176e-16, 4.4332477e-19, -2.1172626e-22};
constexpr double kM[] = {2.445556e-6, 4.2638917e-2, 5.0348392e-5, -4.4974485e-8};

constexpr double kAbove = std::numeric_limits<double>::infinity();

// A range of a function: its polynomial while t < Below.
struct TPiece {
  double Below;
  std::span<const double> C;
};

// One characteristic: the type, the temperatures its table takes from the
// function (Lower < 0 is given as degrees below 0) and its ranges in order.
struct TCharacteristic {
  char Letter;
  int32_t Subtype;  // A: 1..3; 0 for the others
  int32_t Lo;       // degrees below 0 of the lower temperature
  int32_t Hi;       // upper temperature
  TPiece Pieces[3];
  bool KTerm;  // the exponential term of type K above 0 °C
};

const TCharacteristic kTypes[] = {
    {'R', 0, 50, 1768, {{1064.18, kR1}, {1664.5, kR2}, {kAbove, kR3}}, false},
    {'S', 0, 50, 1769, {{1064.18, kS1}, {1664.5, kS2}, {kAbove, kS3}}, false},
    {'B', 0, 0, 1820, {{630.615, kB1}, {kAbove, kB2}, {}}, false},
    {'J', 0, 210, 1200, {{760, kJ1}, {kAbove, kJ2}, {}}, false},
    {'T', 0, 270, 400, {{0, kT1}, {kAbove, kT2}, {}}, false},
    {'E', 0, 270, 1000, {{0, kE1}, {kAbove, kE2}, {}}, false},
    {'K', 0, 270, 1372, {{0, kK1}, {kAbove, kK2}, {}}, true},
    {'N', 0, 270, 1300, {{0, kN1}, {kAbove, kN2}, {}}, false},
    {'A', 1, 100, 2500, {{kAbove, kA1}, {}, {}}, false},
    {'A', 2, 100, 1800, {{kAbove, kA2}, {}, {}}, false},
    {'A', 3, 100, 1800, {{kAbove, kA3}, {}, {}}, false},
    {'L', 0, 200, 800, {{kAbove, kL}, {}, {}}, false},
    {'M', 0, 200, 100, {{kAbove, kM}, {}, {}}, false},
};

// Type B takes its function from 98 °C up; below, the line through the origin.
constexpr int32_t kBFirst = 98;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

const TCharacteristic* Find(char letter, int32_t subtype) {
  letter = Upper(letter);
  if (letter == 'A' && (subtype < 1 || subtype > 3)) subtype = 1;
  if (letter != 'A') subtype = 0;
  for (const TCharacteristic& c : kTypes)
    if (c.Letter == letter && c.Subtype == subtype) return &c;
  return nullptr;
}

double Evaluate(const TCharacteristic& type, double t) {
  for (const TPiece& piece : type.Pieces) {
    if (t >= piece.Below) continue;
    double e = 0;
    for (size_t i = piece.C.size(); i-- > 0;) e = e * t + piece.C[i];
    if (type.KTerm && t >= 0) e += kKa0 * std::exp(kKa1 * (t - kKa2) * (t - kKa2));
    return e;
  }
  return 0;
}

double Round3(double x) { return std::round(x * 1000) / 1000; }

}  // namespace

double ReferenceEmf(char letter, int32_t subtype, double t) {
  const TCharacteristic* type = Find(letter, subtype);
  return type != nullptr ? Evaluate(*type, t) : kUnknownTypeEmf;
}

std::vector<double> BuildEmfTable(char letter, int32_t subtype) {
  std::vector<double> table(kEmfTableSize, kUnknownTypeEmf);
  const TCharacteristic* type = Find(letter, subtype);
  if (type == nullptr) return table;
  const auto at = [](int32_t t) { return static_cast<size_t>(t + kEmfTableZero); };
  // The function from `first` to Hi, beyond them straight lines through the
  // origin and the function's rounded end points. Type B starts at 98 °C, so
  // its lower line runs on up to there.
  const int32_t first = type->Letter == 'B' ? kBFirst : -type->Lo;
  const double low = Round3(Evaluate(*type, first));
  const double high = Round3(Evaluate(*type, type->Hi));
  for (int32_t t = -kEmfTableZero; t < first; ++t) table[at(t)] = low / first * t;
  for (int32_t t = std::max(first, 0); at(t) < kEmfTableSize; ++t) table[at(t)] = high / type->Hi * t;
  for (int32_t t = first; t <= type->Hi; ++t) table[at(t)] = Evaluate(*type, t);
  for (double& e : table) e = Round3(e);
  return table;
}

TTcType ParseTcType(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  std::string compact;
  for (char c : text)
    if (c != ' ') compact += Upper(c);
  if (compact.size() == 1) return {compact[0], 0};
  if (compact == "A-1" || compact == "A-2" || compact == "A-3") return {'A', compact[2] - '0'};
  return {'K', 0};
}

TEmfConversion::TEmfConversion() : C_(kEmfTableSize, 0.0), S_(kEmfTableSize, 0.0) {}

void TEmfConversion::Build(const std::vector<double>& emfTable) {
  C_ = emfTable;
  C_.resize(kEmfTableSize, 0.0);
  for (size_t i = 1; i < kEmfTableSize; ++i) {
    const double step = C_[i] - C_[i - 1];
    S_[i] = step != 0 ? 1 / step : 0;
  }
  S_[0] = S_[1];
  for (size_t i = 1; i < kEmfTableSize; ++i)
    if (S_[i] == 0) S_[i] = S_[i - 1];
}

double TEmfConversion::TableEmf(double t) const {
  const double whole = std::trunc(t);
  const double k = whole + kEmfTableZero + 1;
  if (!(k > 0)) return C_.front();
  if (k >= kEmfTableSize - 1) return C_.back();
  const size_t i = static_cast<size_t>(k);
  return C_[i - 1] + (t - whole) * (C_[i] - C_[i - 1]);
}

int32_t TEmfConversion::FindSegment(double x) const {
  size_t j = 0;
  for (size_t bit = kEmfTableSize / 2; bit != 0; bit /= 2) {
    j |= bit;
    if (C_[j - 1] < x && x <= C_[j]) break;
    if (x < C_[j]) j &= ~bit;
  }
  return std::max<int32_t>(static_cast<int32_t>(j), 1);
}

double TEmfConversion::EmfToT(double e, double coldJunction, double above) const {
  const double x = TableEmf(coldJunction) + e;
  if (!(x >= C_.front())) return kBelowEmfTableT;
  // A table of one value (an unknown type) converts nothing.
  if (x > C_.back() || C_.front() == C_.back()) return above;
  const int32_t j = FindSegment(x);
  return (x - C_[static_cast<size_t>(j - 1)]) * S_[static_cast<size_t>(j)] + (j - kEmfTableZero - 1);
}
