#pragma once
// "Звуки": the WAV file of each alarm kind, whether it plays, and how often
// in count mode; the play criterion.
#include <QColor>
#include <QWidget>
#include <functional>

#include "controls/NewGrids.h"
#include "station/Rights.h"

class QRadioButton;

namespace station {

class AlarmSounds;

// Rows 1..13 by alarm kind: caption, file, "Да"/"Нет", and in count mode
// the number of plays.
class SoundGridModel : public TGridModel {
  Q_OBJECT

 public:
  SoundGridModel(AlarmSounds& Sounds, std::function<TRights()> Rights, QObject* Parent = nullptr);

  // Three columns for "Всё время", four otherwise.
  void SetUp();
  QString Cell(int Col, int Row) const override;
  bool CanEdit(int Col, int Row) const override;
  // Column 1: the file as typed. Column 3: the count as an integer, or the
  // count the cell held (1 when that was none) for a text that is not one;
  // the kind's plays count from 0 again.
  bool Commit(int Col, int Row, const QString& Text) override;
  // A cell left without Enter keeps the text typed, file or count, as the
  // sound pass reads it (a count that is not an integer plays 100 times);
  // the kind's plays go on counting.
  bool Keep(int Col, int Row, const QString& Text) override;
  // Column 2: "Да" becomes "Нет", anything else "Да".
  void TogglePlay(int Row);

 private:
  AlarmSounds& sounds_;
  std::function<TRights()> rights_;
};

class SoundPage : public QWidget {
  Q_OBJECT

 public:
  SoundPage(AlarmSounds& Sounds, std::function<TRights()> Rights, QWidget* Parent = nullptr);

  // The grid laid out for the play criterion, with the sounds as they stand.
  void SoundGridSetUp();
  void ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor);

  TNewStrGrid* SndGrid = nullptr;
  SoundGridModel* Model = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // "Всё время"
  QRadioButton* RadioButton2 = nullptr;  // "*Заданное число раз"

 private:
  // A criterion chosen: the other one is not.
  void RadioButtonClick(QRadioButton* Chosen);
  void FitGrid();

  AlarmSounds& sounds_;
  std::function<TRights()> rights_;
};

}  // namespace station
