#include "modules/drivers/tpRpx7.h"

#include <cmath>

#include "modules/drivers/RtdTables.h"
#include "modules/drivers/Thermocouples.h"
#include "modules/link/tp9171.h"

namespace {

// °C per mV of the module's temperature sensor.
constexpr double kModuleTPerMv = 0.05387;
// The references are corrected only while the module is more than this
// below the temperature at which they were adjusted.
constexpr double kTksDeadBand = 2;
constexpr double kGroupRef = 100.0;  // Ret100 = 100 · reference / sensor

bool Within(double x, double low, double high) { return x >= low && x <= high; }

// value / divisor, 0 for a divisor of 0 (a refused configuration value).
double Ratio(double value, double divisor) { return divisor != 0 ? value / divisor : 0; }

}  // namespace

TtpRpx7::TtpRpx7() { SetGost(1); }

TtpRpx7::TExchange TtpRpx7::Exchange(TReadout readout) {
  if (!GetOnLine() || GetBoard() == 0) return TExchange::NotOnline;
  Ttp9171* link = LinkObject();
  if (link == nullptr || !link->IsOpen()) return TExchange::LinkClosed;
  link->SetChannel(GetChannel());
  link->SetAddress(GetAddress());
  if ((this->*readout)(GetChannel(), GetLink(), GetAddress()) != 0) {
    SetStatus(stFailed);
    return TExchange::Failed;
  }
  SetStatus(stOk);
  return TExchange::Done;
}

double TtpRpx7::MeasureTx() {
  switch (Exchange(&TtpRpxx::ReadCodes3)) {
    case TExchange::NotOnline:
      return kTempOffline;
    case TExchange::LinkClosed:
    case TExchange::Failed:
      return Tx;
    case TExchange::Done:
      break;
  }
  N1 = GetCode0();
  N2 = GetCode1();
  Code3B = GetCode3();
  Rx = N1 != 0 ? Rref / N1 * N2 : kNoResistance;
  Tx = RtoT(Rx);
  Ret100 = N2 != 0 ? kGroupRef / N2 * N1 : 0;
  return Tx;
}

void TtpRpx7::DualSensor(size_t k, double tm, bool correct, double tks) {
  double r = RrefGroup[k];
  if (correct && TempKor - kTksDeadBand > tm) r = RrefGroup[k] * (1 + (tm - TempKor) * tks * 1e-6);
  GroupRx[k] = N1 != 0 ? r / N1 * N2 : kNoResistance;
  GroupTx[k] = RtoT(GroupRx[k]);
  (k == 1 ? Ret1 : Ret2) = N2 != 0 ? kGroupRef / N2 * N1 : 0;
}

double TtpRpx7::Dual(bool correct) {
  switch (Exchange(&TtpRpxx::ReadCodesA)) {
    case TExchange::NotOnline:
    case TExchange::Failed:
      return kTempOffline;
    case TExchange::LinkClosed:
      return GroupTx[1];
    case TExchange::Done:
      break;
  }
  N1 = GetCode1();
  N2 = GetCode2();
  Code3A = GetCode3();
  const double tm = kModuleTPerMv * Millivolts(Code3A);
  DualSensor(1, tm, correct, Tks1);
  // The link was open a moment ago: anything but a reply is a failure.
  if (Exchange(&TtpRpxx::ReadCodesB) != TExchange::Done) {
    SetStatus(stFailed);
    return kTempOffline;
  }
  N1 = GetCode4();
  N2 = GetCode5();
  Code3B = GetCode6();
  DualSensor(2, tm, correct, Tks2);
  return GroupTx[1];
}

double TtpRpx7::MeasureGroup() {
  switch (Exchange(&TtpRpxx::ReadGroup)) {
    case TExchange::NotOnline:
    case TExchange::Failed:
      return kTempOffline;
    case TExchange::LinkClosed:
      return GroupTx[1];
    case TExchange::Done:
      break;
  }
  Group = GetGroupNo();
  Nref = GetGroupRef();
  for (int32_t i = 1; i <= 8; ++i) GroupN[Index(i)] = GetGroupCount(i);
  const bool known = Group >= 1 && Group <= 4;
  const double k = known && Nref != 0 ? RrefGroup[Index(Group)] / Nref : 0;
  for (size_t i = 1; i <= 8; ++i) {
    if (Nref == 0) {
      GroupRx[i] = kNoResistance;
    } else {
      GroupRx[i] = k * GroupN[i];
      if (known) GroupRx[i] -= Corr[8 * Index(Group - 1) + i];
    }
    GroupTx[i] = RtoT(GroupRx[i]);
  }
  Ret100 = GroupN[1] != 0 ? kGroupRef / GroupN[1] * Nref : 0;
  return GroupTx[1];
}

double TtpRpx7::ReadRaw(TReadout readout, size_t first) {
  switch (Exchange(readout)) {
    case TExchange::NotOnline:
      return kTempOffline;
    case TExchange::LinkClosed:
      SetStatus(stOk);
      return RawCount[first];
    case TExchange::Failed:
      return RawCount[first];
    case TExchange::Done:
      break;
  }
  for (size_t k = 0; k < 3; ++k) RawCount[first + k] = GetCode(static_cast<int32_t>(first + k));
  return RawCount[first];
}

void TtpRpx7::ReadBoth(double (TtpRpx7::*first)(), double (TtpRpx7::*second)()) {
  (this->*first)();
  const bool failed = GetStatus() == stFailed;
  (this->*second)();
  if (failed) SetStatus(stFailed);
}

double TtpRpx7::GetModuleT() {
  if (!GetOnLine()) return 0;
  const double u1 = Millivolts(Code3A);
  U1Div10 = u1 / 10;
  return kModuleTPerMv * u1;
}

double TtpRpx7::GetCurrent1() {
  if (!GetOnLine()) return 0;
  const double u1 = Millivolts(Code3A);
  U1Div10 = u1 / 10;
  return Ratio(u1, GetDivisor(1)) + GetOffset(1);
}

double TtpRpx7::GetCurrent2() {
  if (!GetOnLine()) return 0;
  const double u2 = Millivolts(Code3B);
  U2Div10 = u2 / 10;
  return Ratio(u2, GetDivisor(2)) + GetOffset(2);
}

double TtpRpx7::GetCurrentShunt2() {
  if (!GetOnLine()) return 0;
  const double u2 = Millivolts(Code3B);
  U2Div10 = u2 / 10;
  return Ratio(u2, Shunt2);
}

void TtpRpx7::SetRref(double x) {
  SetStatus(stOk);
  if (Within(x, 5, 5000)) Rref = x;
  else SetStatus(stOutOfRange);
}

void TtpRpx7::SetRrefGroup(int32_t k, double x) {
  SetStatus(stOk);
  if (k < 1 || k > 4) return;
  if (Within(x, 5, 5000)) RrefGroup[Index(k)] = x;
  else SetStatus(stOutOfRange);
}

void TtpRpx7::SetCorr(int32_t i, double x) {
  SetStatus(stOk);
  if (!InChannels(i)) return;
  if (std::fabs(x) <= 5000) Corr[Index(i)] = x;
  else SetStatus(stOutOfRange);
}

void TtpRpx7::SetSensorNo(int32_t i, int32_t n) {
  SetStatus(stOk);
  if (!InChannels(i)) return;
  if (n >= 1 && n <= 99) SensorNo[Index(i)] = n;
  else SetStatus(stOutOfRange);
}

void TtpRpx7::SetTks1(double x) {
  SetStatus(stOk);
  Tks1 = x;
}

void TtpRpx7::SetTks2(double x) {
  SetStatus(stOk);
  Tks2 = x;
}

void TtpRpx7::SetTempKor(double x) {
  SetStatus(stOk);
  TempKor = x;
}

void TtpRpx7::SetUref(double x) {
  if (x > 0 && x < 5000) Uref = x;
}

void TtpRpx7::SetShunt2(double x) {
  if (x > 10 && x < 5000) Shunt2 = x;
}

void TtpRpx7::SetGost(int32_t code) {
  TableType = RtdTableOfGost(code);
  const TRtdTable& table = RtdTable(TableType);
  const size_t n = table.R.size();
  for (size_t i = 0; i + 1 < n; ++i) Slope[i] = 10 / (table.R[i + 1] - table.R[i]);
  Slope[n - 1] = Slope[n - 2];
}

void TtpRpx7::SetThermocouple(char letter, int32_t subtype) {
  TcLetter = letter;
  TcSubtype = subtype;
  EmfTable = BuildEmfTable(letter, subtype);
}

void TtpRpx7::SetColdJunctionT(double t) {
  SetStatus(stOk);
  if (Within(t, -270, 1820)) ColdJunctionT = t;
  else SetStatus(stOutOfRange);
}

double TtpRpx7::RtoT(double r) const {
  const TRtdTable& table = RtdTable(TableType);
  if (!(r >= table.R[table.Low])) return kTempBelowTable;
  if (r > table.R[table.High]) return kTempAboveTable;
  size_t i = 0;
  while (r > table.R[i + 1]) ++i;
  return table.FirstT + 10.0 * static_cast<double>(i) + (r - table.R[i]) * Slope[i];
}

double TtpRpx7::EmfOf(char letter, int32_t subtype, double t) { return ReferenceEmf(letter, subtype, t); }
