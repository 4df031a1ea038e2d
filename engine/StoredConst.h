#pragma once
// The constants as "QenConst.bin" holds them, apart from the engine's state:
// a file is read into this record and checked whole before any of it is used.
#include <array>
#include <cstdint>

#include "engine/QenState.h"

struct TStoredConst {
  TCstSum CstSum{};
  TCstPrb CstPrb{};
  TAlarmCom AlarmCom{};
  TParolTable Parol{};
  std::array<TKoefDns, 2> KoefDns{};
  std::array<TKoefTpr, qen::kMaxTpr> KoefTpr{};
  std::array<TAlarmTpr, qen::kMaxTpr> AlarmTpr{};
  std::array<TCstTpr, qen::kMaxTpr> CstTpr{};
  TAlarmBkk AlarmBkk{};
  uint8_t MonthEndEnabled = 0;
  std::array<TKoefVsk, 2> KoefVsk{};

  static TStoredConst Of(const TQenState& D) {
    return {D.CstSum,  D.CstPrb, D.AlarmCom, D.Parol,           D.KoefDns,
            D.KoefTpr, D.AlarmTpr, D.CstTpr, D.AlarmBkk, D.MonthEndEnabled, D.KoefVsk};
  }
  void PutInto(TQenState& D) const {
    D.CstSum = CstSum;
    D.CstPrb = CstPrb;
    D.AlarmCom = AlarmCom;
    D.Parol = Parol;
    D.KoefDns = KoefDns;
    D.KoefTpr = KoefTpr;
    D.AlarmTpr = AlarmTpr;
    D.CstTpr = CstTpr;
    D.AlarmBkk = AlarmBkk;
    D.MonthEndEnabled = MonthEndEnabled;
    D.KoefVsk = KoefVsk;
  }
};

namespace qen {

// Every value finite and within what its setter accepts (the password table
// takes any bytes). The sampler batches, the limits and the line and system
// items follow the setters' ranges; coefficient tables and calibration points
// any finite value.
bool ConstantsAccepted(const TStoredConst& c);

}  // namespace qen
