#pragma once
// "Обмен": the module line's traffic as it passes (answers from the
// modules, named values to the client, system text from the client,
// requests to the modules), which a double click freezes and frees; and the
// text of tpSistem.cfg, which the levels that own the line's data edit,
// load from and save to a file.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

#include "station/LamTraffic.h"
#include "station/Rights.h"

class QFileDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TFelLam;

namespace station {

class ObmenPage : public QWidget {
  Q_OBJECT

 public:
  ObmenPage(TFelLam& Lam, QWidget* Parent = nullptr);

  // The memos of event v (0: a data cycle ended, 1: a request was carried
  // out) show that traffic; a list not yet taken shows nothing.
  void ShowLamExchange(int v, const TLamTraffic& Traffic);
  // The module line's configuration folder and mapping text.
  void ShowSettings();
  void ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor);

  // Double click on any traffic memo: frozen in maroon, or running in black.
  bool LamFrozen = false;
  void AllMemoDblClick();

  QTabWidget* Tabs = nullptr;  // "Обмен", "Настройки"
  QPlainTextEdit* mPriemFromLam = nullptr;
  QPlainTextEdit* mSendToClient = nullptr;
  QPlainTextEdit* mSendToLam = nullptr;
  QPlainTextEdit* mPriemFromClient = nullptr;
  QPlainTextEdit* mCfgSistem = nullptr;
  QLineEdit* ePathCfg = nullptr;
  QPushButton* sbLoadFile = nullptr;  // "Откр."
  QPushButton* sbSaveFile = nullptr;  // "Сохр."
  // Made when first opened.
  QFileDialog* sdOpenFile = nullptr;
  QFileDialog* sdSaveFile = nullptr;

 signals:
  // A file could not be written, and which.
  void Failed(const QString& Why);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void sbLoadFileClick();
  void sbSaveFileClick();
  void LoadFile(const QString& File);
  void SaveFile(const QString& File);
  // A dialog opens in the configuration folder, where it is there.
  void OpenInCfgFolder(QFileDialog* Dialog);

  TFelLam& lam_;
  QString openedFile_;  // the file last chosen to load
};

}  // namespace station
