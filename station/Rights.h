#pragma once
// What an operator may do in the station window, by the password accepted.
// Every page asks here; no page compares levels itself.
#include <vector>

namespace station {

// The accepted password: PrlOk once one is accepted (or granted by the
// cabinet rule), PrlLevel the slot it was found in (0 master, 1..9 owner
// codes, -1 none).
struct TRights {
  bool PrlOk = false;
  int PrlLevel = 0;
  bool operator==(const TRights&) const = default;
};

// The rights an emptied password leaves: those the pages show from the start.
inline constexpr TRights kWithdrawn{false, -1};

// What each level may do; the handlers ask before they act.
enum class TRight {
  CloseWindow,
  // Tick or untick the programs beside the station.
  EditSiblings,
  // The constants grids, the meter kind and the sensor boxes.
  EditConstants,
  // The line's meter number, diameter and maximum flow, the current shift
  // plan and the calibration commands.
  EditLineData,
  EditStationNumber,
  // The leading instruments, the active sampler; saving the constants.
  ChangeLeaders,
  NextShiftPlan,
  // Manual values and keys of every key row of the instantaneous grid.
  ManualInput,
  // Manual values and keys of the rows open at every level (KeyRowsHigh).
  ManualInputHighRows,
  // The file paths, the sound files and their play counts.
  EditPathsAndSounds,
  // A sound's "Да"/"Нет"; the database and all-data save commands.
  ToggleSoundsAndSave,
  EditAliases,
  // Besides: control from the instrument cabinet is off.
  ChangePassword,
};

bool Allows(const TRights& Rights, TRight Right);

// How the window shows a group of controls after a check: granted (editable,
// in the colour of editable controls, enabled), withdrawn (read-only, black,
// disabled) or left as it is.
enum class TGrant { Granted, Withdrawn, Unchanged };

enum class TControls {
  // The six grids of the constants page.
  ConstGrids,
  // The current shift plan and the save button.
  SaveAndCurrentShift,
  StationNumber,
  // The line's meter number, diameter, maximum flow and kind, the
  // calibration commands, the sensor boxes, the mapping text and its files,
  // the re-initialisation controls.
  LineData,
  // The leading instruments' and the sampler's panels, the siblings' check list.
  Leaders,
  // The play modes of the sounds.
  SoundModes,
  // The instantaneous, file-paths and sound grids and the messages memo.
  EditGrids,
  // The instantaneous grid's colour for the levels above 2 (manual values of KeyRowsHigh).
  MgGridHigh,
};

TGrant Grant(const TRights& Rights, TControls Controls);

// The rights passes the pages have been through, for a page made later:
// where a pass leaves controls as they are, they show what the passes
// before it set. Each rights once, in the order of its latest pass: a pass
// sets every control it does not leave as it is, and the same pass again
// sets them all alike, so an earlier one of the same rights counts no more.
class TRightsPasses {
 public:
  // The pass every page starts with.
  TRightsPasses() : passes_{kWithdrawn} {}
  void Add(const TRights& Rights);
  const std::vector<TRights>& Passes() const { return passes_; }

 private:
  std::vector<TRights> passes_;
};

// The instantaneous grid is drawn in the colour of editable controls.
bool MgGridEditable(const TRights& Rights);

}  // namespace station
