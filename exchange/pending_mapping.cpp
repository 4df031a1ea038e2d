// The mapping of answers to named values and of named outputs to requests
// through tpSistem.cfg, and the Priem memory image, are not built yet: each
// step here stays empty until its concern is built, which moves it out of
// this file.
#include "exchange/FelLam.h"

void TFelLam::LoadSistemCfg() {}
void TFelLam::SaveSistemCfg() {}
void TFelLam::LoadPriem() {}
void TFelLam::SavePriem() {}
void TFelLam::MapAnswers() {}
// Nothing turns system lines into requests yet; they are not kept for it.
void TFelLam::MapOutputs() { SistemLines.Clear(); }
void TFelLam::WriteDividers() {}
