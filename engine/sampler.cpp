// The automatic sampler (sample pulses, the final output at shift close, the
// one-second step that ends the pulses) and the minute averaging record.
#include "engine/MeteringFormulas.h"
#include "engine/QenCalcA.h"

void TQenCalcA::CalcPrb() {
  const double batch = D.CstPrb.Cur;
  if (D.PrbActive || batch <= 1.0) return;
  auto& prb = D.Mgn.Prb;
  int32_t& samples = D.CstSum.Item[TCstSum::kSamples];
  const double massShift = D.Ring(qen::kRangeSmn)[0].Line[0].Value[TRepData::kM];
  if (samples <= prb.Made || batch <= massShift) {  // the batch is complete
    D.PerepolPrb = D.LshMissing;
    return;
  }
  if (samples < 1) samples = 720;
  D.PerepolPrb = 0;
  prb.Share = batch / samples;
  if (prb.Share * prb.Made <= massShift && D.Mgn.Sum.Value[TMgnDataSum::kQv] > 1.0) {
    SendLC(1);
    prb.Made += 1;
    D.PrbActive = 1;
  }
}

void TQenCalcA::TimerStep() {
  // A pulse ends once its seconds reach the pulse length; counting on past a
  // length shortened during the pulse would never end it.
  const int length = D.CstSum.Item[TCstSum::kPulseLen];
  if (D.PrbActive && ++D.PrbSeconds >= length) {
    D.PrbSeconds = 0;
    D.PrbActive = 0;
    SendLC(0);
  }
  if (D.FinalActive && D.ExtCnst.TypePrb == 0 && ++D.FinalSeconds >= length) {
    D.FinalSeconds = 0;
    D.FinalActive = 0;
    SendFINAL(0);
  }
}

void TQenCalcA::PrbShiftChange() {
  D.CstPrb.Cur = D.CstPrb.Next;
  D.Mgn.Prb.Share = 0;
  D.Mgn.Prb.Made = 0;
  D.FinalActive = 1;
  D.FinalSeconds = 0;
  switch (D.ExtCnst.TypePrb) {
    case 0:  // a pulse that the one-second step ends
      SendFINAL(1);
      break;
    case 1:  // a level: the other sampler takes over
      D.ExtCnst.ActivePrb = 1 - D.ExtCnst.ActivePrb;
      SendFINAL(D.ExtCnst.ActivePrb);
      break;
    default:  // the operator changes over
      break;
  }
}

void TQenCalcA::CalcMinData() {
  using M = TMinData;
  auto& m = D.MinData[0];
  m.Time = D.Mgn.Time;
  const double c = m.Count;
  auto average = [c](double& a, double x) { a = (c * a + x) / (c + 1); };
  const auto& sum = D.Mgn.Sum.Value;
  const auto& dns = D.Mgn.Dns;
  const auto& vsk = D.Mgn.Vsk;
  average(m.Value[M::kT], sum[TMgnDataSum::kT]);
  average(m.Value[M::kP], sum[TMgnDataSum::kP]);
  average(m.Value[M::kKinA], vsk[0].Value[TMgnDataVsk::kKin]);
  average(m.Value[M::kKinB], vsk[1].Value[TMgnDataVsk::kKin]);
  average(m.Value[M::kTDnsA], dns[0].Value[TMgnDataDns::kT]);
  average(m.Value[M::kTDnsB], dns[1].Value[TMgnDataDns::kT]);
  average(m.Value[M::kRo20A], dns[0].Value[TMgnDataDns::kRo20]);
  average(m.Value[M::kRo20B], dns[1].Value[TMgnDataDns::kRo20]);
  for (int i = 0; i < LineCount(); ++i) average(m.Qv[i], D.Mgn.Tpr[i].Value[TMgnDataTpr::kQv]);
  ++m.Count;
  if (m.Count > D.MinCount) {
    // The averages stay; with the count at 0 the next cycle's values replace them.
    D.MinData[1] = m;
    m.Count = 0;
    D.MinuteClosed = 1;
  }
}
