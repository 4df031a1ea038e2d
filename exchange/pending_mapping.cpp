// The counter values of the Rk2h modules (pulses, interval and frequency
// between cycles), their baseline in Priem.bin or the module memory, and the
// divider write-back come with the counter drivers: each step here stays
// empty until that concern is built, which moves it out of this file.
#include "exchange/FelLam.h"

void TFelLam::LoadPriem() {}
void TFelLam::SavePriem() {}
void TFelLam::WriteDividers() {}
// An Rk2h section yields nothing until its counter values exist.
void TFelLam::MapRk2h(const TSection&, platform::TStringList&) {}
void TFelLam::EditRk2hCfg(int32_t, int32_t, const std::string&) {}
