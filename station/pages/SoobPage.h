#pragma once
// "Сообщения": the engine's alarm list, change log and protocol aliases in
// one memo; the aliases may be edited at the levels that own them.
#include <QColor>
#include <QWidget>
#include <functional>

#include "station/Rights.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TQenCalcA;

namespace station {

class SoobPage : public QWidget {
  Q_OBJECT

 public:
  // Rights: the operator's rights at the moment they are asked for.
  SoobPage(TQenCalcA& Engine, std::function<TRights()> Rights, QWidget* Parent = nullptr);

  // The memo := a copy of the list chosen (none for another choice).
  void ShowMessages();
  // The memo may be edited, in the colour of editable controls, at the
  // levels that edit the grids.
  void ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor);

  QComboBox* ComboSoob = nullptr;
  QPlainTextEdit* MemoSoob = nullptr;
  QPushButton* SoobFontButton = nullptr;  // the memo's font, also for printing
  QPushButton* SoobPrintButton = nullptr;

 signals:
  void PrintClicked();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Enter in the memo while it shows the aliases: the engine takes its lines.
  void MemoSoobKeyPress();
  void SoobFontButtonClick();

  TQenCalcA& engine_;
  std::function<TRights()> rights_;
  // The memo shows a growing list at its newest line, and the operator has
  // not scrolled since.
  bool atNewest_ = false;
};

}  // namespace station
