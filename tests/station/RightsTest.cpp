// The rights table: each level against each right and each group of controls.
#include "station/Rights.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using station::TControls;
using station::TGrant;
using station::TRight;
using station::TRights;

// The operators of the table's columns: no password, a password found for
// another code (slot 1 or 4, not accepted), and accepted passwords of levels 0..4 and 9.
const TRights kLevels[] = {{false, -1}, {false, 1}, {false, 4}, {true, 0}, {true, 1},
                           {true, 2},   {true, 3},  {true, 4},  {true, 9}};

TEST(Rights, EachLevelMayDoWhatItsRowSays) {
  // One character per column of kLevels: "+" allowed, "." not.
  const struct {
    TRight right;
    const char* allowed;
  } rows[] = {
      {TRight::CloseWindow, "...++++++"},
      {TRight::EditSiblings, "...++++++"},
      {TRight::EditConstants, "...+++..."},
      {TRight::EditLineData, "...++...."},
      {TRight::EditStationNumber, "...+....."},
      {TRight::ChangeLeaders, "...++++++"},
      {TRight::NextShiftPlan, "+++++++++"},
      {TRight::ManualInput, "...+++..."},
      {TRight::ManualInputHighRows, "...++++++"},
      {TRight::EditPathsAndSounds, "...+++..."},
      {TRight::ToggleSoundsAndSave, "...++++++"},
      {TRight::EditAliases, "...++...."},
      {TRight::ChangePassword, "...++++++"},
  };
  for (const auto& row : rows) {
    std::string seen;
    for (const TRights& rights : kLevels) seen += station::Allows(rights, row.right) ? '+' : '.';
    EXPECT_EQ(seen, row.allowed) << static_cast<int>(row.right);
  }
}

TEST(Rights, EachGroupOfControlsIsGrantedWithdrawnOrLeft) {
  // "+" granted, "-" withdrawn, "=" left as it is.
  const struct {
    TControls controls;
    const char* grant;
  } rows[] = {
      {TControls::ConstGrids, "---+++---"},
      {TControls::SaveAndCurrentShift, "---++++++"},
      {TControls::StationNumber, "---+====="},
      {TControls::LineData, "---++===="},
      {TControls::Leaders, "---++++++"},
      {TControls::SoundModes, "-+-+++---"},
      {TControls::EditGrids, "-+-++----"},
      {TControls::MgGridHigh, "======+++"},
  };
  for (const auto& row : rows) {
    std::string seen;
    for (const TRights& rights : kLevels) {
      const TGrant grant = station::Grant(rights, row.controls);
      seen += grant == TGrant::Granted ? '+' : grant == TGrant::Withdrawn ? '-' : '=';
    }
    EXPECT_EQ(seen, row.grant) << static_cast<int>(row.controls);
  }
  // The instantaneous grid: levels 0 and 1, or an accepted password above 2.
  std::string editable;
  for (const TRights& rights : kLevels) editable += station::MgGridEditable(rights) ? '+' : '.';
  EXPECT_EQ(editable, ".+.++.+++");
}

}  // namespace
