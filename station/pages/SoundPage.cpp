#include "station/pages/SoundPage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "platform/Numbers.h"
#include "station/AlarmSounds.h"

namespace station {

namespace {

enum : int { kCaptionCol, kFileCol, kPlayCol, kCountCol };

const std::array<const char*, kSoundKinds + 1> kCaptions = {
    "Вид аварии",
    "Внимание",
    "ТПР в неповер. диап.",
    "Переполнение пробоот.",
    "Темп. в БКК <5°С",
    "Повыш. загазованность",
    "Опасн. загазованность",
    "Пожар",
    "Своб. газ в нефти",
    "Выс. переп. давления",
    "отсут. обмен с м. ЛАМ",
    "Отказ БГП",
    "Отключен БИЛ",
    "Отключен БКК",
};

const std::array<const char*, 4> kHeads = {"Вид аварии", "Звуковой *.wav файл", "Воспр.", "*Кол-во"};

}  // namespace

// ---- SoundGridModel ------------------------------------------------------------------------------

SoundGridModel::SoundGridModel(AlarmSounds& Sounds, std::function<TRights()> Rights, QObject* Parent)
    : TGridModel(Parent), sounds_(Sounds), rights_(std::move(Rights)) {
  SetUp();
}

void SoundGridModel::SetUp() { SetShape(sounds_.Mode == TPlayMode::Always ? 3 : 4, kSoundKinds + 1, 1, 1); }

QString SoundGridModel::Cell(int Col, int Row) const {
  if (Row == 0) return QString::fromUtf8(kHeads[static_cast<std::size_t>(Col)]);
  const TSoundRow& row = sounds_.Rows[static_cast<std::size_t>(Row)];
  switch (Col) {
    case kCaptionCol: return QString::fromUtf8(kCaptions[static_cast<std::size_t>(Row)]);
    case kFileCol: return QString::fromStdString(row.File);
    case kPlayCol: return QString::fromStdString(row.Play);
    default: return QString::fromStdString(row.Count);
  }
}

bool SoundGridModel::CanEdit(int Col, int) const {
  return (Col == kFileCol || Col == kCountCol) && Allows(rights_(), TRight::EditPathsAndSounds);
}

bool SoundGridModel::Commit(int Col, int Row, const QString& Text) {
  if (!CanEdit(Col, Row)) return false;
  TSoundRow& row = sounds_.Rows[static_cast<std::size_t>(Row)];
  if (Col == kFileCol) {
    row.File = Text.toStdString();
    return true;
  }
  const int count = platform::ParseInt(Text.toStdString()).value_or(platform::ParseInt(row.Count).value_or(1));
  row.Count = std::to_string(count);
  sounds_.ResetCount(Row);
  return true;
}

bool SoundGridModel::Keep(int Col, int Row, const QString& Text) {
  if (!CanEdit(Col, Row)) return false;
  TSoundRow& row = sounds_.Rows[static_cast<std::size_t>(Row)];
  (Col == kFileCol ? row.File : row.Count) = Text.toStdString();
  RowsChanged(Row, Row);
  return true;
}

void SoundGridModel::TogglePlay(int Row) {
  std::string& play = sounds_.Rows[static_cast<std::size_t>(Row)].Play;
  play = play == kPlayYes ? kPlayNo : kPlayYes;
  RowsChanged(Row, Row);
}

// ---- SoundPage -----------------------------------------------------------------------------------

SoundPage::SoundPage(AlarmSounds& Sounds, std::function<TRights()> Rights, QWidget* Parent)
    : QWidget(Parent), sounds_(Sounds), rights_(Rights) {
  Model = new SoundGridModel(Sounds, std::move(Rights), this);
  SndGrid = new TNewStrGrid;
  SndGrid->SetModel(Model);
  SndGrid->SetOptions(goEditing);
  SndGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SndGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every row shows: the page scrolls rather than the grid.
  SndGrid->SetMinShownRows(kSoundKinds + 1);
  SndGrid->OnResize = [this](QObject*) { FitGrid(); };
  connect(SndGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (Model->GridCol(index) == kPlayCol && Allows(rights_(), TRight::ToggleSoundsAndSave))
      Model->TogglePlay(Model->GridRow(index));
  });

  RadioButton1 = new QRadioButton(QStringLiteral("Всё время"));
  RadioButton2 = new QRadioButton(QStringLiteral("*Заданное число раз"));
  // The criteria exclude each other by their handlers, so that a start
  // with neither chosen shows neither.
  for (QRadioButton* button : {RadioButton1, RadioButton2}) {
    button->setAutoExclusive(false);
    connect(button, &QRadioButton::clicked, this, [this, button] { RadioButtonClick(button); });
  }
  auto* criterion = new QGroupBox(QStringLiteral("Критерий воспроизведения"));
  auto* buttons = new QVBoxLayout(criterion);
  buttons->addWidget(RadioButton1);
  buttons->addWidget(RadioButton2);
  buttons->addStretch();

  auto* page = new QHBoxLayout(this);
  page->addWidget(SndGrid, 1);
  page->addWidget(criterion);
}

void SoundPage::SoundGridSetUp() {
  RadioButton1->setChecked(sounds_.Mode == TPlayMode::Always);
  RadioButton2->setChecked(sounds_.Mode == TPlayMode::Counted);
  Model->SetUp();
  FitGrid();
}

void SoundPage::FitGrid() {
  SndGrid->FitRows(kSoundKinds + 1);
  if (sounds_.Mode == TPlayMode::Always)
    SndGrid->FitColumns({40, 40, 20});
  else
    SndGrid->FitColumns({40, 40, 10, 10});
}

void SoundPage::RadioButtonClick(QRadioButton* Chosen) {
  Chosen->setChecked(true);
  (Chosen == RadioButton1 ? RadioButton2 : RadioButton1)->setChecked(false);
  sounds_.Mode = Chosen == RadioButton1 ? TPlayMode::Always : TPlayMode::Counted;
  SoundGridSetUp();
}

void SoundPage::ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor) {
  const bool modes = Grant(Rights, TControls::SoundModes) == TGrant::Granted;
  RadioButton1->setEnabled(modes);
  RadioButton2->setEnabled(modes);
  const QColor colour = Grant(Rights, TControls::EditGrids) == TGrant::Granted ? EditColor : ViewColor;
  SndGrid->SetFontColor(colour);
  SndGrid->SetSelectColor(colour);
}

}  // namespace station
