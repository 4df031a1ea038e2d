#pragma once
// The temperature family: the resistance of a resistance thermometer (RTD)
// as the ratio of two counts against a reference resistor (one sensor, two
// sensors with their current inputs, or a group of eight sensors with
// per-channel corrections), its conversion to a temperature by the selected
// characteristic, the EMF table of a thermocouple type, and the current and
// module-temperature values of the third count of a reply.
//
// Every reading is the result of one exchange; the last results stay in the
// fields for the getters. Markers that travel unchanged in lines and files:
// -300.0 (module offline or without a board, resistance below its table) and
// 3000.0 (resistance above its table, or a zero reference count).
#include <array>
#include <cstdint>
#include <vector>

#include "modules/drivers/tpRpxx.h"

constexpr double kTempOffline = -300.0;
constexpr double kTempBelowTable = -300.0;
constexpr double kTempAboveTable = 3000.0;
// The resistance of a zero reference count.
constexpr double kNoResistance = 3000.0;

class TtpRpx7 : public TtpRpxx {
 public:
  TtpRpx7();

  // One sensor (command 2: reference, sensor and third count): Tx, or
  // -300.0 offline; the last Tx when the link is closed or the exchange
  // fails (status 5).
  double MeasureTx();
  // Two sensors, command 2 for the first and 3 for the second, against
  // RrefGroup[1] and [2]: GroupTx[1]; -300.0 offline or when either
  // exchange fails (status 5). MeasureDualTks corrects the references by
  // the module temperature while it is more than 2 below TempKor.
  double MeasureDual() { return Dual(false); }
  double MeasureDualTks() { return Dual(true); }
  // The group the module reports (command 2): GroupTx[1]; -300.0 offline or
  // on a failed exchange.
  double MeasureGroup();
  // Raw counts of command 2 into RawCount[1..3] (result RawCount[1]) and of
  // command 3 into RawCount[4..6] (result RawCount[4]); -300.0 offline.
  double ReadRaw2() { return ReadRaw(&TtpRpxx::ReadCodesA, 1); }
  double ReadRaw3() { return ReadRaw(&TtpRpxx::ReadCodesB, 4); }
  // Two measurements that make one reading: status 5 when either failed.
  void ReadBoth(double (TtpRpx7::*first)(), double (TtpRpx7::*second)());

  // From the third counts of the last measurement, no exchange; 0 when not
  // online. U1 (Code3A) and U2 (Code3B) in mV.
  double GetModuleT();        // 0.05387 · U1; keeps U1 / 10
  double GetCurrent1();       // U1 / Divisor[1] + Offset[1]; keeps U1 / 10
  double GetCurrent2();       // U2 / Divisor[2] + Offset[2]; keeps U2 / 10
  double GetCurrentShunt2();  // U2 / Shunt2; keeps U2 / 10

  double GetRx() const { return Rx; }
  double GetTx() const { return Tx; }
  double GetRet100() const { return Ret100; }
  double GetRx1() const { return GroupRx[1]; }
  double GetRx2() const { return GroupRx[2]; }
  double GetTx2() const { return GroupTx[2]; }
  double GetRet1() const { return Ret1; }
  double GetRet2() const { return Ret2; }
  int32_t GetGroup() const { return Group; }
  double GetGroupTx(int32_t i) const { return InGroup(i) ? GroupTx[Index(i)] : kTempOffline; }
  double GetGroupRx(int32_t i) const { return InGroup(i) ? GroupRx[Index(i)] : 0; }
  double GetGroupN(int32_t i) const { return InGroup(i) ? GroupN[Index(i)] : 0; }
  double GetNref() const { return Nref; }
  // Callers pass 1..6.
  double GetRawCount(int32_t i) const { return RawCount[Index(i)]; }
  double GetN1() const { return N1; }
  double GetN2() const { return N2; }
  double GetCode3A() const { return Code3A; }
  double GetCode3B() const { return Code3B; }
  double GetU1Div10() const { return U1Div10; }
  double GetU2Div10() const { return U2Div10; }
  double GetUref() const { return Uref; }
  double GetShunt2() const { return Shunt2; }
  double GetRref() const { return Rref; }
  double GetTks1() const { return Tks1; }
  double GetTks2() const { return Tks2; }
  double GetTempKor() const { return TempKor; }
  double GetRrefGroup(int32_t k) const { return k >= 1 && k <= 4 ? RrefGroup[Index(k)] : 0; }
  double GetRrefGroup1() const { return RrefGroup[1]; }
  double GetRrefGroup2() const { return RrefGroup[2]; }
  double GetColdJunctionT() const { return ColdJunctionT; }
  bool GetColdJunctionFromModule() const { return ColdJunctionFromModule; }
  // The cold junction of a conversion: Tx when taken from the module, else
  // the fixed temperature.
  double ColdJunction() const { return ColdJunctionFromModule ? Tx : ColdJunctionT; }
  // Held in single precision, as the site files give them.
  double GetCorr(int32_t i) const { return InChannels(i) ? static_cast<float>(Corr[Index(i)]) : 0; }
  int32_t GetSensorNo(int32_t i) const { return InChannels(i) ? SensorNo[Index(i)] : 0; }
  uint8_t GetTableType() const { return TableType; }
  double GetSlope(size_t i) const { return Slope[i]; }
  char GetTcLetter() const { return TcLetter; }
  int32_t GetTcSubtype() const { return TcSubtype; }
  // EmfTable[i], the EMF at i - 300 °C; 0 until SetThermocouple.
  double GetEmfTable(size_t i) const { return EmfTable.empty() ? 0 : EmfTable[i]; }
  const std::vector<double>& EmfTableOf() const { return EmfTable; }

  // Status 0, then x kept when 5 <= x <= 5000, else status 9.
  void SetRref(double x);
  void SetRrefGroup(int32_t k, double x);  // k 1..4
  void SetRrefGroup1(double x) { SetRrefGroup(1, x); }
  void SetRrefGroup2(double x) { SetRrefGroup(2, x); }
  void SetRrefGroup3(double x) { SetRrefGroup(3, x); }
  void SetRrefGroup4(double x) { SetRrefGroup(4, x); }
  // Status 0; i outside 1..32 nothing more; |x| <= 5000 kept, else status 9.
  void SetCorr(int32_t i, double x);
  // Status 0; i outside 1..32 nothing more; 1..99 kept, else status 9.
  void SetSensorNo(int32_t i, int32_t n);
  // Status 0 and stored.
  void SetTks1(double x);
  void SetTks2(double x);
  void SetTempKor(double x);
  // Kept only when 0 < x < 5000, resp. 10 < x < 5000; no status.
  void SetUref(double x);
  void SetShunt2(double x);
  // Selects the characteristic of a ГОСТ code and its slopes; no status.
  void SetGost(int32_t code);
  // Builds EmfTable for the type (letter in either case); no status.
  void SetThermocouple(char letter, int32_t subtype);
  // Status 0, then t kept when -270 <= t <= 1820, else status 9.
  void SetColdJunctionT(double t);
  void SetColdJunctionFromModule(bool flag) { ColdJunctionFromModule = flag; }

  // The temperature of a resistance by the selected characteristic: -300.0
  // below its converted range, 3000.0 above; both bounds convert.
  double RtoT(double r) const;
  // The reference EMF of a thermocouple type at t °C; -3000.0 for an
  // unknown letter.
  static double EmfOf(char letter, int32_t subtype, double t);

 private:
  static size_t Index(int32_t i) { return static_cast<size_t>(i); }
  static bool InGroup(int32_t i) { return i >= 1 && i <= 8; }
  static bool InChannels(int32_t i) { return i >= 1 && i <= 32; }

  enum class TExchange { NotOnline, LinkClosed, Failed, Done };
  // The module placed on its link and one readout: status 0 when done, 5
  // when it failed; nothing sent while not online or the link is closed.
  TExchange Exchange(TReadout readout);
  double Dual(bool correct);
  // Resistance, temperature and reference value of dual sensor k from N1, N2.
  void DualSensor(size_t k, double tm, bool correct, double tks);
  double ReadRaw(TReadout readout, size_t first);
  // mV of a third count.
  double Millivolts(double code) const { return code / 256 * Uref / 65536; }

  double Uref = 2500.0;
  double Shunt2 = 0;
  double U1Div10 = 0, U2Div10 = 0;
  double N1 = 0, N2 = 0;
  std::array<double, 7> RawCount{};  // [1..6]
  int32_t Group = 0;
  double Nref = 0;
  std::array<double, 9> GroupN{};   // [1..8]
  std::array<double, 9> GroupRx{};  // [1..8]
  std::array<double, 9> GroupTx{};  // [1..8]
  double Code3B = 0;
  double Code3A = 0;
  std::array<double, 65> Slope{};      // [0..64]
  std::array<double, 33> Corr{};       // [1..32]
  std::array<int32_t, 33> SensorNo{};  // [1..32]
  double Rref = 100.0;
  double Tks1 = 0, Tks2 = 0;
  double TempKor = 0;
  std::array<double, 5> RrefGroup{0, 100.0, 100.0, 100.0, 100.0};  // [1..4]
  uint8_t TableType = 0;
  double Ret100 = 0;
  double Ret1 = 0, Ret2 = 0;
  double Rx = 100.0;
  double Tx = 0;
  double ColdJunctionT = 0;
  bool ColdJunctionFromModule = true;
  char TcLetter = '\0';
  int32_t TcSubtype = 0;
  std::vector<double> EmfTable;  // empty (all 0) until SetThermocouple
};
