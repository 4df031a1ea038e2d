#include "exchange/UnitRequests.h"

#include "exchange/BoardLines.h"
#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRpx7.h"
#include "modules/drivers/tpRs2a.h"
#include "modules/drivers/tpRw4a.h"
#include "modules/drivers/tpRw4j.h"
#include "modules/drivers/tpRw9a.h"
#include "modules/drivers/tpRw9h.h"
#include "modules/drivers/tpRw9m.h"
#include "modules/drivers/tpRw9n.h"
#include "platform/Codec.h"

namespace {

// The unit of a model among the given ones, as its own type.
template <class Unit>
TModelUnit<Unit>* TypedUnit(TDriverUnit* unit) {
  return dynamic_cast<TModelUnit<Unit>*>(unit);
}

// A generator's train: its periods, interval and mode.
template <class Model>
void SetTrain(Model& m, const TGeneratorTask& Task) {
  m.SetPeriod1(Task.Period1);
  m.SetPeriod2(Task.Period2);
  m.SetInterval(Task.Interval);
  m.SetMode(Task.Mode);
}

// A write that took programs a generator whose configuration line was refused.
int32_t Programmed(TtpRw9& m, int32_t result) {
  if (result >= 0) m.ProgramRefused = false;
  return result;
}

}  // namespace

TUnitRequests::TUnitRequests(std::vector<TDriverUnit*> Units, TAnswerSink& Sink)
    : Units_(std::move(Units)), Sink_(Sink) {}

TDriverUnit* TUnitRequests::Unit(std::string_view Model) const {
  for (TDriverUnit* unit : Units_)
    if (platform::SameText(unit->Code(), Model)) return unit;
  return nullptr;
}

TtpRxxx* TUnitRequests::FindOnline(std::string_view Model, int32_t Number) {
  TDriverUnit* unit = Unit(Model);
  if (unit == nullptr) return nullptr;
  for (int32_t i = 1; i <= unit->GetCount(); ++i) {
    TtpRxxx& m = unit->Module(i);
    if (m.GetOnLine() && m.GetNumber() == Number) return &m;
  }
  return nullptr;
}

void TUnitRequests::Report(std::string_view Model) {
  if (TDriverUnit* unit = Unit(Model)) {
    prbr32::SendStatusLines(*unit);
    unit->ReportLines(Sink_);
  }
}

// The request table asks this only of the temperature models, whose
// drivers are all of the temperature family.
void TUnitRequests::SetGost(std::string_view, TtpRxxx& M, int32_t Gost) { static_cast<TtpRpx7&>(M).SetGost(Gost); }

// The counter operations are in CounterRequests.cpp.

// The module came from the unit of the model named, so it is of that
// model's class.

void TUnitRequests::WritePorts(TtpRxxx& M, const std::array<uint8_t, 4>& Ports) {
  auto& m = static_cast<TtpRsxx&>(M);
  m.SetPorts(Ports);
  m.WritePorts();
}

void TUnitRequests::WriteDisplay(TtpRxxx& M, int32_t Lead, const std::array<double, 8>& Values) {
  static_cast<TtpRsxx&>(M).WriteDisplay(static_cast<uint8_t>(Lead), Values);
}

void TUnitRequests::SetOutput(std::string_view Model, int32_t Number, int32_t K, double V) {
  if (auto* rw4a = TypedUnit<TRw4aUnit>(Unit(Model))) ::SetOutput(*rw4a, Number, K, V);
  else if (auto* rw4j = TypedUnit<TRw4jUnit>(Unit(Model))) ::SetOutput(*rw4j, Number, K, V);
}

int32_t TUnitRequests::WriteRw9a(TtpRxxx& M, const TGeneratorTask& Task) {
  auto& m = static_cast<TtpRw9a&>(M);
  SetTrain(m, Task);
  return Programmed(m, m.WriteTask());
}

int32_t TUnitRequests::WriteRw9h(TtpRxxx& M, const TGeneratorTask& Task) {
  auto& m = static_cast<TtpRw9h&>(M);
  SetTrain(m, Task);
  m.SetPulseCount(Task.PulseCount);
  return Programmed(m, m.WriteTask());
}

int32_t TUnitRequests::WriteRw9m(TtpRxxx& M, const std::array<double, 4>& Times, int32_t OutChannel) {
  auto& m = static_cast<TtpRw9m&>(M);
  m.SetTime1(Times[0]);
  m.SetTime2(Times[1]);
  m.SetTime3(Times[2]);
  m.SetTime4(Times[3]);
  m.SetOutChannel(OutChannel);
  return Programmed(m, m.WriteTask());
}

int32_t TUnitRequests::WriteRw9n(TtpRxxx& M, double Freq, int32_t OutChannel) {
  auto& m = static_cast<TtpRw9n&>(M);
  m.SetFreq(Freq);
  m.SetOutChannel(OutChannel);
  return Programmed(m, m.WriteTask());
}
