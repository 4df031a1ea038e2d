// "final.ini": the window's place, size and state and the alarm-sound
// choices, read once at creation and written once at destruction. The file
// lives in the station's own folder ($QEN_ROOT), where the program may
// write, not beside the program file.
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/StationFiles.h"
#include "station/AlarmSounds.h"
#include "station/UQen.h"
#include "station/pages/SoundPage.h"

namespace {

const char kForm[] = "Form";

std::string FinalIni() {
  return platform::HomeFolder(platform::TFileHome::Root) + "/" +
         platform::StationFile(platform::TFileHome::Root, "final.ini");
}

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

// The place (of the frame) and size read for the window, and whether the
// window has stood in the normal state since. A window opened maximised or
// minimised and closed so writes back what was read: the toolkit's normal
// geometry of a window never shown normal would count the frame twice, and
// the window would creep by its frame at every start.
class TReadPlace : public QObject {
 public:
  static constexpr char kName[] = "finalIniPlace";

  TReadPlace(QWidget* window, QPoint place, QSize size) : QObject(window), place_(place), size_(size) {
    setObjectName(kName);
    window->installEventFilter(this);
  }

  QPoint Place() const { return place_; }
  QSize Size() const { return size_; }
  bool ShownNormal() const { return shownNormal_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* window = qobject_cast<QWidget*>(watched);
    if (window != nullptr && window->isVisible() && window->windowState() == Qt::WindowNoState &&
        (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize))
      shownNormal_ = true;
    return false;
  }

 private:
  QPoint place_;
  QSize size_;
  bool shownNormal_ = false;
};

// A place where the window can be seen: its top left corner on a screen,
// else the primary screen's corner.
QPoint OnAScreen(const QPoint& place) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().contains(place)) return place;
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary != nullptr ? primary->availableGeometry().topLeft() : QPoint(0, 0);
}

}  // namespace

void TFQen::ReadSettings() {
  const platform::TIniFile ini(FinalIni());
  // A file damaged or edited by hand never hides the window: a size that is
  // none places it as at a first start, a place off every screen at the
  // screen's corner.
  const int width = ini.ReadInteger(kForm, "Width", 0);
  const int height = ini.ReadInteger(kForm, "Height", 0);
  if (width > 0 && height > 0) {
    move(OnAScreen(QPoint(ini.ReadInteger(kForm, "Left", 0), ini.ReadInteger(kForm, "Top", 0))));
    // The new size rescales the window.
    resize(width, height);
  } else {
    PlaceAtFirstStart();
  }
  delete findChild<QObject*>(TReadPlace::kName, Qt::FindDirectChildrenOnly);
  new TReadPlace(this, pos(), size());
  Sounds->Mode = ModeOf(ini.ReadInteger(kForm, "N_RB_Checked", 0));
  for (int row = 1; row <= station::kSoundKinds; ++row) {
    station::TSoundRow& sound = Sounds->Rows[static_cast<std::size_t>(row)];
    sound.File = ini.ReadString(kForm, RowKey("SndGr_fwav", row), "");
    sound.Play = ini.ReadString(kForm, RowKey("SndGr_yn", row), "");
    if (Sounds->Mode != station::TPlayMode::Always) sound.Count = ini.ReadString(kForm, RowKey("SndGr_cnt", row), "");
  }
  SoundGridSetUp();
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
  QPoint place = normal.topLeft() + (pos() - geometry().topLeft());
  QSize size = normal.size();
  const auto* read = dynamic_cast<const TReadPlace*>(findChild<QObject*>(TReadPlace::kName, Qt::FindDirectChildrenOnly));
  if (restored && read != nullptr && !read->ShownNormal()) {
    place = read->Place();
    size = read->Size();
  }
  ini.WriteInteger(kForm, "Left", place.x());
  ini.WriteInteger(kForm, "Top", place.y());
  ini.WriteInteger(kForm, "Width", size.width());
  ini.WriteInteger(kForm, "Height", size.height());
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
