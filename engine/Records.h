#pragma once
// The engine's data records, zero until the engine sets its defaults. Each record keeps its values in the order and
// width the station's files store them; values that the accessors and text
// commands address by item number are arrays, with named indexes for the
// code that computes with them.
#include <array>
#include <cstdint>

#include "platform/DateTime.h"

namespace qen {

constexpr int kMaxTpr = 13;      // measuring lines
constexpr int kMaxRingSlots = 101;
constexpr int kPointsTpr = 41;   // calibration points per line
constexpr int kRangesAbc = 4;    // K-factor ranges per line
constexpr int kCntPrtOtch = 129; // print-report records

}  // namespace qen

// ---- Configuration ----------------------------------------------------------

// Per line: meter number, diameter (mm), meter kind (1: F/nu is the frequency
// itself), own temperature sensor, own pressure sensor.
struct TCstTpr {
  int32_t NumTpr = 0;
  int32_t Diam = 0;
  int32_t Kind = 0;
  int32_t OwnT = 0;
  int32_t OwnP = 0;
};

// Sampler batches: the next and the current one, each 0..200000.
struct TCstPrb {
  static constexpr double kMin = 0;
  static constexpr double kMax = 200000;
  static bool Accepts(double v) { return v >= kMin && v <= kMax; }
  double Next = 0;
  double Cur = 0;
};

// System configuration items 0..24.
struct TCstSum {
  enum Item {
    kStation = 0, kCntTpr = 1, kKontrTpr = 2, kDnsA = 3, kDnsB = 4, kVskA = 5, kVskB = 6,
    kBkkT = 7, kBkkP = 8, kBkkQ = 9, kRepHour = 10, kCh2Len = 11, kSmnLen = 12,
    kSamples = 13, kPulseLen = 14, kPollPeriod = 15, kPrnCh2 = 16, kPrnSmn = 17, kPrnSut = 18,
    kArhSut = 19, kTrendFile = 20, kShkaf = 21, kLeadDns = 22, kLeadVsk = 23, kRuchAbc = 24,
    kCount = 25
  };
  std::array<int32_t, kCount> Item{};
};

// Sampler control: type (0 final pulse at shift close, 1 sampler changes at
// shift close, 2 operator changes it) and the active sampler.
struct TExtCnst {
  int32_t TypePrb = 0;
  int32_t ActivePrb = 0;
};

// ---- Limits -----------------------------------------------------------------

struct TAlarmTpr {
  double QMax = 0;    // maximum flow of the line
  double DeltaQ = 0;  // sharp-change limit of its flow
};

struct TFlagAlarmTpr {
  uint8_t QMax = 0;    // flow above maximum
  uint8_t FnuOut = 0;  // F/nu outside the calibrated range
};

// Station limits: doubles 0..19 (17 and 18 unused).
struct TAlarmCom {
  enum Limit {
    kDifDns = 0, kDifVsk = 1, kDifT = 2, kSharpRo = 3, kSharpVisc = 4, kSharpT = 5, kSharpP = 6,
    kSharpQTpr = 7, kSharpQBkk = 8, kRoMax = 9, kRoMin = 10, kViscMax = 11, kViscMin = 12,
    kTMax = 13, kTMin = 14, kPMax = 15, kPMin = 16, kPVapour = 19, kCount = 20
  };
  std::array<double, kCount> Value{};
};

// Station alarm flags (21 bytes) and the edge memories of the range checks (18 bytes).
struct TFlagAlarmCom {
  // Flag bytes; 3 and 10..13 are never set.
  enum FlagByte {
    kDifDns = 0, kDifVsk = 1, kDifT = 2, kTHigh = 4, kTLow = 5, kPHigh = 6, kPLow = 7,
    kBkkQHigh = 8, kBkkQLow = 9, kRoHigh = 14, kRoLow = 15, kViscHigh = 16, kViscLow = 17,
    kSharpQTpr = 18, kQMaxTpr = 19, kFnuTpr = 20, kFlagCount = 21
  };
  // Memory bytes; the instrument ones are per densitometer or viscometer n (add n). 1..3 unused.
  enum MemByte {
    kMemBkkPHigh = 0, kMemBkkTHigh = 4, kMemBkkTLow = 5, kMemRoHigh = 6, kMemRoLow = 8,
    kMemViscHigh = 10, kMemViscLow = 12, kMemDnsTHigh = 14, kMemDnsTLow = 16, kMemCount = 18
  };
  std::array<uint8_t, kFlagCount> Flag{};
  std::array<uint8_t, kMemCount> Mem{};
};

// Quality-block limits: flow range upper and lower, K-factor of its flow
// meter, upper limit of the pressure difference.
struct TAlarmBkk {
  enum Limit { kQMax = 0, kQMin = 1, kKQ = 2, kDifPMax = 3, kCount = 4 };
  std::array<double, kCount> Value{};
};

// ---- Coefficient tables -------------------------------------------------------

// One K-factor range: F/nu borders, coefficients A, B, C and the range error.
struct TAbcRange {
  enum Col { kFnuLow = 0, kFnuHigh = 1, kA = 2, kB = 3, kC = 4, kErr = 5, kCount = 6 };
  std::array<double, kCount> Value{};
};
using TAbcTable = std::array<TAbcRange, qen::kRangesAbc>;

struct TKoefTpr {
  TAbcTable Abc{};
  std::array<double, qen::kPointsTpr> Fnu{};
  std::array<double, qen::kPointsTpr> K{};
};

// Densitometer: k0, k1, k2, k18, k19, k20A, k20B, k21A, k21B.
struct TKoefDns {
  enum Coef { k0 = 0, k1, k2, k18, k19, k20A, k20B, k21A, k21B, kCount };
  std::array<double, kCount> Value{};
};

// Viscometer: V0, V1, V2.
struct TKoefVsk {
  std::array<double, 3> Value{};
};

// ---- Measured data --------------------------------------------------------------

struct TMgnDataTpr {
  enum Val {
    kN = 0, kTime = 1, kF = 2, kFnu = 3, kK = 4, kQv = 5, kQm = 6, kV = 7, kV20 = 8, kM = 9,
    kDt = 10, kT = 11, kP = 12, kRo = 13, kDeltaQv = 15, kDeltaT = 16, kDeltaP = 17, kVisc = 18, kCount = 19
  };
  std::array<double, kCount> Value{};
};

struct TMgnDataDns {
  enum Val { kPeriod = 0, kT = 1, kRo = 2, kRo20 = 3, kDeltaT = 4, kDeltaRo = 5, kCount = 6 };
  std::array<double, kCount> Value{};
};

struct TMgnDataVsk {
  enum Val { kVT = 0, kVD = 1, kDyn = 2, kKin = 3, kVQ = 4, kDeltaDyn = 5, kDeltaKin = 6, kCount = 7 };
  std::array<double, kCount> Value{};
};

// Sampler: batch share per sample and pulses made in the current batch.
struct TMgnDataPrb {
  double Share = 0;
  double Made = 0;
};

struct TMgnComBkk {
  enum Val {
    kT = 0, kP = 1, kFT13 = 2, kDeltaT = 3, kDeltaP = 4, kDeltaQ = 5, kQPercent = 6, kQFT13 = 7,
    kQCh2Closed = 8, kQSmnClosed = 9, kQCh2Open = 10, kQSmnOpen = 11, kQLitres = 12, kCount = 13
  };
  std::array<double, kCount> Value{};
};

// Quality-block discrete inputs and the memories of their checks.
struct TMgnKontBkk {
  enum Input { kBS13 = 0, kQT13h = 1, kQT13l = 2, kTT13l = 3, kLSH = 4, kHEAT = 5, kROTATE = 6, kDOOR = 7, kCount = 8 };
  std::array<int32_t, kCount> Input{};
  std::array<uint8_t, 5> Mem{};
};

struct TMgnDataSum {
  enum Val {
    kT = 0, kP = 1, kVisc = 2, kRo = 3, kRo20 = 4, kQv = 5, kQm = 6, kV = 7, kV20 = 8, kM = 9,
    kPBack = 10, kDt = 11, kTime = 12, kDeltaT = 13, kDeltaP = 14, kPIn = 15, kPOut = 16,
    kPInDif = 17, kCount = 18
  };
  std::array<double, kCount> Value{};
};

// Station states; 0..2 are hold counters (3 on a report of 1, one down per report of 0).
struct TMgnKontQen {
  enum State {
    kBkk = 0, kBil = 1, kBgp = 2, kLink = 3, kGas = 4, kDifP = 5, kLeadDns = 6, kLeadVsk = 7,
    kGost = 8, kTrade = 9, kCount = 10
  };
  std::array<int32_t, kCount> State{};
  std::array<uint8_t, 6> Mem{};
};

struct TMgnData {
  TDateTime Time = 0;
  TDateTime PrevTime = 0;
  std::array<TMgnDataTpr, qen::kMaxTpr> Tpr{};
  std::array<TMgnDataDns, 2> Dns{};
  std::array<TMgnDataVsk, 2> Vsk{};
  TMgnDataPrb Prb{};
  TMgnComBkk ComBkk{};
  TMgnKontBkk KontBkk{};
  TMgnDataSum Sum{};
  TMgnKontQen KontQen{};
};

// Manual values and their keys; a key of 1 puts the manual value in place of the reading.
struct TKeyData {
  enum TprVal { kN = 0, kTime = 1, kT = 2, kP = 3 };
  enum DnsVal { kPeriod = 0, kDnsT = 1, kRo = 2, kRo20 = 3 };
  enum VskVal { kVT = 0, kVD = 1, kDyn = 2, kKin = 3 };
  enum SumVal { kSumT = 0, kSumP = 1 };
  std::array<std::array<double, 5>, qen::kMaxTpr> Tpr{};
  std::array<std::array<double, 5>, 2> Dns{};
  std::array<std::array<double, 4>, 2> Vsk{};
  std::array<double, 2> Sum{};
  std::array<double, 2> Bkk{};
  std::array<std::array<int32_t, 5>, qen::kMaxTpr> KeyTpr{};
  std::array<std::array<int32_t, 5>, 2> KeyDns{};
  std::array<std::array<int32_t, 4>, 2> KeyVsk{};
  std::array<int32_t, 2> KeySum{};
  std::array<int32_t, 2> KeyBkk{};
};

// ---- Reports ------------------------------------------------------------------------

struct TRepData {
  enum Val {
    kT = 0, kP = 1, kVisc = 2, kRo = 3, kRo20 = 4, kQv = 5, kQm = 6, kV = 7, kV20 = 8, kM = 9,
    kWorkTime = 10, kDt = 11, kRestV = 12, kRestV20 = 13, kRestM = 14, kRestWorkTime = 15, kCount = 16
  };
  std::array<double, kCount> Value{};
};

// One ring slot: its time stamp and one record per report line
// (index 0 the station, 1..13 the measuring lines).
struct TRepSlot {
  TDateTime Time = 0;
  std::array<TRepData, qen::kMaxTpr + 1> Line{};
};

// One print-report record.
struct TPrtOtch {
  enum Val {
    kEnd = 0, kStart = 1, kT = 2, kP = 3, kVisc = 4, kRo = 5, kRo20 = 6, kV = 7, kV20 = 8, kM = 9,
    kVDay = 10, kMDay = 11, kCount = 12
  };
  std::array<double, kCount> Value{};
};

// Minute averaging record.
struct TMinData {
  enum Val { kT = 0, kP = 1, kKinA = 2, kKinB = 3, kTDnsA = 4, kTDnsB = 5, kRo20A = 6, kRo20B = 7, kCount = 8 };
  TDateTime Time = 0;
  int32_t Count = 0;
  std::array<double, kCount> Value{};
  std::array<double, qen::kMaxTpr> Qv{};
};

// Password table: ten slots of 21 bytes (slot 0 the master password).
struct TParolTable {
  static constexpr int kSlots = 10;
  static constexpr int kSlotSize = 21;
  std::array<std::array<uint8_t, kSlotSize>, kSlots> Slot{};
};

// A decoded cycle time: the interval since the previous cycle (seconds) and the seven fields.
struct TDecodedNow {
  double Interval = 0;
  platform::DecodedDateTime Fields{};
};
