// The request operations of the counter models: memory blocks, the FLASH
// stand-in of Rk2m, outputs, relays and dividers. A module that FindOnline
// gave for a model is of that model's class, so it is taken as its family.
#include "exchange/UnitRequests.h"
#include "modules/drivers/tpRk2a.h"
#include "modules/drivers/tpRk2f.h"
#include "modules/drivers/tpRk2h.h"
#include "modules/drivers/tpRk2j.h"
#include "modules/drivers/tpRk2m.h"

namespace {

// Rk2h, Rk2j, Rk2m and Rk2f are all of the two-channel family.
TtpRkhh& TwoChannel(TtpRxxx& m) { return static_cast<TtpRkhh&>(m); }

}  // namespace

void TUnitRequests::GetMem(std::string_view Model, int32_t Position, int32_t Block) {
  const std::string name = Block == 1 ? "mem1" : "mem2";
  if (Model == "Rk2h") TRk2hUnit::GetMem(Position, name, Sink_);
  else if (Model == "Rk2f") TRk2fUnit::GetMem(Position, name, Sink_);
  else if (Model == "Rk2j") TRk2jUnit::GetMem(Position, name, Sink_);
  else if (Model == "Rk2m") TRk2mUnit::GetMem(Position, name, Sink_);
}

void TUnitRequests::GetFlash(int32_t Position, const std::string& Text) { TRk2mUnit::GetFlash(Position, Text, Sink_); }

void TUnitRequests::WriteMem(std::string_view, TtpRxxx& M, int32_t Block, const std::string& Text) {
  TwoChannel(M).WriteMem(Block, Text);
}

void TUnitRequests::WriteFlash(TtpRxxx& M, const std::string& Text) { static_cast<TtpRk2m&>(M).WriteFlash(Text); }

void TUnitRequests::SetRk2aOutputs(TtpRxxx& M, const TCounterOutputs& Outputs, bool Restart) {
  auto& m = static_cast<TtpRk2a&>(M);
  m.SetOut1(Outputs.Out1);
  m.SetOut2(Outputs.Out2);
  m.SetRele1(Outputs.Rele1);
  m.SetRele2(Outputs.Rele2);
  m.WriteOutputs();
  if (Restart) m.Restart();
}

void TUnitRequests::SetRk2fRele2(TtpRxxx& M, int32_t Rele2) { static_cast<TtpRk2f&>(M).SetRele2(Rele2); }

void TUnitRequests::SetCounterOutputs(std::string_view, TtpRxxx& M, const TCounterOutputs& Outputs) {
  TtpRkhh& m = TwoChannel(M);
  m.SetOut1(Outputs.Out1);
  m.SetOut2(Outputs.Out2);
  m.SetRele1(Outputs.Rele1);
  m.SetRele2(Outputs.Rele2);
  m.SetDelit1(1.0);
  m.SetDelit2(1.0);
  m.WriteOutputs();
}

void TUnitRequests::SetCounterDividers(std::string_view, TtpRxxx& M, int32_t Out1, int32_t Out2, double Delit1,
                                       double Delit2) {
  TtpRkhh& m = TwoChannel(M);
  m.SetOut1(Out1);
  m.SetOut2(Out2);
  m.SetRele1(0);
  m.SetRele2(0);
  // A divider the module cannot take changes nothing and is not sent.
  if (!TtpRkhh::DividerInRange(Delit1) || !TtpRkhh::DividerInRange(Delit2)) {
    m.SetStatus(stOutOfRange);
    return;
  }
  m.SetDelit1(Delit1);
  m.SetDelit2(Delit2);
  m.WriteDelit(m.GetDelit1(), m.GetDelit2());
}
