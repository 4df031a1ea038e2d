// "final.ini": the window's place, size and state and the alarm-sound
// choices, read once at creation and written once at destruction. The file
// lives in the station's own folder ($QEN_ROOT), where the program may
// write, not beside the program file.
#include <QScreen>

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "station/AlarmSounds.h"
#include "station/UQen.h"
#include "station/pages/SoundPage.h"

namespace {

const char kForm[] = "Form";

std::string FinalIni() { return platform::QenRoot() + "/final.ini"; }

// "N_RB_Checked": 0 "Всё время", 1 "*Заданное число раз", 2 neither.
int ModeNumber(station::TPlayMode Mode) {
  switch (Mode) {
    case station::TPlayMode::Always: return 0;
    case station::TPlayMode::Counted: return 1;
    case station::TPlayMode::None: break;
  }
  return 2;
}

station::TPlayMode ModeOf(int Number) {
  if (Number == 0) return station::TPlayMode::Always;
  if (Number == 1) return station::TPlayMode::Counted;
  return station::TPlayMode::None;
}

std::string RowKey(const char* Name, int Row) { return Name + std::to_string(Row); }

}  // namespace

void TFQen::ReadSettings() {
  const platform::TIniFile ini(FinalIni());
  const int width = ini.ReadInteger(kForm, "Width", 0);
  const int height = ini.ReadInteger(kForm, "Height", 0);
  if (width > 0 && height > 0) {
    move(ini.ReadInteger(kForm, "Left", 0), ini.ReadInteger(kForm, "Top", 0));
    // The new size rescales the window.
    resize(width, height);
  } else {
    PlaceAtFirstStart();
  }
  Sounds->Mode = ModeOf(ini.ReadInteger(kForm, "N_RB_Checked", 0));
  for (int row = 1; row <= station::kSoundKinds; ++row) {
    station::TSoundRow& sound = Sounds->Rows[static_cast<std::size_t>(row)];
    sound.File = ini.ReadString(kForm, RowKey("SndGr_fwav", row), "");
    sound.Play = ini.ReadString(kForm, RowKey("SndGr_yn", row), "");
    if (Sounds->Mode != station::TPlayMode::Always) sound.Count = ini.ReadString(kForm, RowKey("SndGr_cnt", row), "");
  }
  Zvuk->SoundGridSetUp();
  switch (ini.ReadInteger(kForm, "WindowState", 0)) {
    case 0: setWindowState(Qt::WindowNoState); break;
    case 1: setWindowState(Qt::WindowMaximized); break;
    default: setWindowState(Qt::WindowMinimized); break;
  }
}

void TFQen::PlaceAtFirstStart() {
  // The size the form is laid out for, where the screen holds it.
  const QRect screen = this->screen()->availableGeometry();
  QRect place(QPoint(0, 0), kDesignSize.boundedTo(screen.size()));
  place.moveCenter(screen.center());
  move(place.topLeft());
  resize(place.size());
}

void TFQen::WriteSettings() {
  platform::TIniFile ini(FinalIni());
  // A window maximised or minimised keeps the place and size it returns to;
  // the place is its frame's, as the window is placed when it is read.
  const bool restored = windowState() & (Qt::WindowMaximized | Qt::WindowMinimized) && normalGeometry().isValid();
  const QRect normal = restored ? normalGeometry() : geometry();
  const QPoint place = normal.topLeft() + (pos() - geometry().topLeft());
  ini.WriteInteger(kForm, "Left", place.x());
  ini.WriteInteger(kForm, "Top", place.y());
  ini.WriteInteger(kForm, "Width", normal.width());
  ini.WriteInteger(kForm, "Height", normal.height());
  ini.WriteInteger(kForm, "N_RB_Checked", ModeNumber(Sounds->Mode));
  for (int row = 1; row <= station::kSoundKinds; ++row) {
    const station::TSoundRow& sound = Sounds->Rows[static_cast<std::size_t>(row)];
    ini.WriteString(kForm, RowKey("SndGr_fwav", row), sound.File);
    ini.WriteString(kForm, RowKey("SndGr_yn", row), sound.Play);
    if (Sounds->Mode != station::TPlayMode::Always) ini.WriteString(kForm, RowKey("SndGr_cnt", row), sound.Count);
  }
  const Qt::WindowStates state = windowState();
  ini.WriteInteger(kForm, "WindowState", state & Qt::WindowMaximized ? 1 : state & Qt::WindowMinimized ? 2 : 0);
  platform::ForceDirectories(platform::QenRoot());
  ini.UpdateFile();
}
