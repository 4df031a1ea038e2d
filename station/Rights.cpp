#include "station/Rights.h"

#include <algorithm>

namespace station {

bool Allows(const TRights& Rights, TRight Right) {
  const bool ok = Rights.PrlOk;
  const int level = Rights.PrlLevel;
  switch (Right) {
    case TRight::CloseWindow:
    case TRight::EditSiblings:
    case TRight::ChangeLeaders:
    case TRight::ManualInputHighRows:
    case TRight::ToggleSoundsAndSave:
    case TRight::ChangePassword: return ok;
    case TRight::EditConstants:
    case TRight::ManualInput:
    case TRight::EditPathsAndSounds: return ok && level < 3;
    case TRight::EditLineData:
    case TRight::EditAliases: return ok && level <= 1;
    case TRight::EditStationNumber: return ok && level == 0;
    case TRight::NextShiftPlan: return true;
  }
  return false;
}

TGrant Grant(const TRights& Rights, TControls Controls) {
  const bool ok = Rights.PrlOk;
  const int level = Rights.PrlLevel;
  const auto grantedWhen = [](bool granted) { return granted ? TGrant::Granted : TGrant::Withdrawn; };
  // A password of a higher level than these controls need leaves them as they are.
  const auto keptAbove = [ok](bool granted) {
    return granted ? TGrant::Granted : ok ? TGrant::Unchanged : TGrant::Withdrawn;
  };
  switch (Controls) {
    case TControls::ConstGrids: return grantedWhen(ok && level < 3);
    case TControls::SaveAndCurrentShift:
    case TControls::Leaders: return grantedWhen(ok);
    case TControls::StationNumber: return keptAbove(ok && level == 0);
    case TControls::LineData: return keptAbove(ok && level <= 1);
    // These two go by the level found, whether or not its password was accepted.
    case TControls::SoundModes: return grantedWhen(level >= 0 && level <= 2);
    case TControls::EditGrids: return grantedWhen(level == 0 || level == 1);
    case TControls::MgGridHigh: return ok && level > 2 ? TGrant::Granted : TGrant::Unchanged;
  }
  return TGrant::Withdrawn;
}

bool MgGridEditable(const TRights& Rights) {
  return Grant(Rights, TControls::EditGrids) == TGrant::Granted ||
         Grant(Rights, TControls::MgGridHigh) == TGrant::Granted;
}

void TRightsPasses::Add(const TRights& Rights) {
  std::erase(passes_, Rights);
  passes_.push_back(Rights);
}

}  // namespace station
