#pragma once
// What the descriptions of the counter model units share: no header in the
// data file and the message lines, their "Err 4" texts, and the
// configuration columns of the models with outputs (Rk2a) and with outputs
// and dividers (Rk2h, Rk2j, Rk2m), with what a module of the latter gets
// once online.
#include "modules/drivers/ModelUnit.h"
#include "modules/drivers/tpRkbase.h"
#include "modules/drivers/tpRkhh.h"

struct TCounterUnitBase {
  static constexpr TDataFileRule kDataFile = TDataFileRule::AnyModule;
  static const TFileLines kDataLines;
  static const TFileLines kLogLines;
};

struct TOutputUnitBase : TCounterUnitBase {
  // Кварц,кГц, OUT1, OUT2, Rele1, Rele2 after Адрес.
  struct Columns {
    double Quartz;
    int32_t Out1, Out2, Rele1, Rele2;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(TtpRkbase& m, const Columns& c);
};

struct TDividerUnitBase : TOutputUnitBase {
  // Then Делит.1, Делит.2.
  struct Columns : TOutputUnitBase::Columns {
    double Delit1, Delit2;
  };
  static Columns ReadColumns(TCfgFile& f);
  static void ApplyColumns(TtpRkhh& m, const Columns& c);
  // The outputs and the configured dividers.
  static void AfterOpen(TtpRkhh& m);
};
