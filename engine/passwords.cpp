// The password table: ten slots, slot 0 the station's master password (a
// setting of the station, never stored in the program), slots 1..9 the
// passwords of the access levels. Slots hold salted key-derivation hashes
// (engine/ParolHash.h), so the constants file shows no password.
#include <algorithm>
#include <cstdio>

#include "engine/ParolHash.h"
#include "engine/QenCalcA.h"

void TQenCalcA::CodeParol(const std::string& Password, std::array<uint8_t, TParolTable::kSlotSize>& Out) const {
  Out = qen::CodeParolSlot(Password);
}

int TQenCalcA::GetCheckParol(const std::string& Password) const {
  if (Password.empty()) return -1;
  for (int slot = 0; slot < TParolTable::kSlots; ++slot)
    if (qen::SlotHolds(D.Parol.Slot[slot], Password)) return slot;
  return -1;
}

bool TQenCalcA::GetCheckTrueParol(int Level, const std::string& Password) {
  D.KodParol = GetCheckParol(Password);
  return D.KodParol == 0 || (D.KodParol >= 1 && D.KodParol == Level);
}

bool TQenCalcA::SetChangeParol(int Slot, const std::string& Password) {
  if (Slot < 0 || Slot >= TParolTable::kSlots) return false;
  CodeParol(Password, D.Parol.Slot[Slot]);
  return true;
}

void TQenCalcA::FillMasterSlot() {
  const qen::TMasterSetting master = qen::ReadMasterPassword();
  D.Parol.Slot[0] = master.Password ? qen::CodeParolSlot(*master.Password) : qen::TParolSlot{};
  MasterProblem = master.Problem;
  MasterRefused = master.Refused;
}

void TQenCalcA::ReportMasterParol() {
  if (MasterProblem.empty()) return;
  AddAlarmLine(MasterProblem);
  // A setting refused for what it lets others do is a fault of the site's
  // set-up, named where the one who set it up looks first too.
  if (MasterRefused) std::fprintf(stderr, "Qen: %s\n", MasterProblem.c_str());
}
