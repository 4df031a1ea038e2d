#pragma once
// The six voltage channels of the thermocouple and voltage modules: the EMF
// of channel k from its 24-bit code, full-scale voltage and offset.
#include <array>
#include <cstdint>

class TEmfChannels {
 public:
  explicit TEmfChannels(double range) {
    URange.fill(range);
    URange[0] = 0;
  }

  // Callers pass k 1..6.
  double GetU(int32_t k) const { return U[Index(k)]; }
  double GetURange(int32_t k) const { return URange[Index(k)]; }
  double GetUOffset(int32_t k) const { return UOffset[Index(k)]; }
  // Stored without a check.
  void SetURange(int32_t k, double x) { URange[Index(k)] = x; }
  void SetUOffset(int32_t k, double x) { UOffset[Index(k)] = x; }

 protected:
  // U[k] := offset + code · full scale / 2^24 (mV).
  double ComputeChannelU(int32_t k, double code) {
    return U[Index(k)] = UOffset[Index(k)] + code * URange[Index(k)] / 16777216.0;
  }

 private:
  static size_t Index(int32_t k) { return static_cast<size_t>(k); }

  std::array<double, 7> U{};        // [1..6], mV
  std::array<double, 7> URange{};   // [1..6], mV
  std::array<double, 7> UOffset{};  // [1..6], mV
};
