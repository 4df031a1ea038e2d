/*
 * Builds the "Обмен" page: two traffic tabs, each with a wide memo and a narrower one, and a
 * settings tab with the configuration path and the tpSistem.cfg text held by TFelLam.
 * ShowLamExchange fills the traffic memos from a TLamTraffic, and ShowSettings reads the path and
 * text while holding the line's lock. ApplyRights makes the settings text and its two file buttons
 * editable or not. The buttons create their file dialogs on first use. A chosen file is either
 * loaded into the memo, or the memo's text is stored into the line's CfgSistem under the lock and
 * written to that file. A double click on any traffic memo toggles LamFrozen and recolours all
 * four memos.
 */
#include "station/pages/ObmenPage.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Colors.h"
#include "controls/PageControl.h"
#include "exchange/FelLam.h"
#include "platform/Paths.h"
#include "station/Panels.h"

namespace station {

namespace {

QPlainTextEdit* NewMemo() {
  auto* memo = new QPlainTextEdit;
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  return memo;
}

// Copies the lines in order, so an empty list gives an empty QStringList.
QStringList ToLines(const platform::TStringList& List) {
  QStringList lines;
  for (const std::string& line : List.Lines()) lines << QString::fromStdString(line);
  return lines;
}

// The memo's whole text goes to SetText, which decides how it splits into list lines.
platform::TStringList FromMemo(const QPlainTextEdit* Memo) {
  platform::TStringList lines;
  lines.SetText(Memo->toPlainText().toStdString());
  return lines;
}

// Joined with '\n', so the memo shows one list entry per line.
void ShowLines(QPlainTextEdit* Memo, const platform::TStringList& Lines) {
  Memo->setPlainText(ToLines(Lines).join('\n'));
}

// A page of the traffic: its caption above, a memo filling it and one at its right.
QWidget* TrafficPage(const QString& Caption, QPlainTextEdit* Main, QPlainTextEdit* Right) {
  auto* page = new QWidget;
  auto* memos = new QHBoxLayout;
  // Stretch factors 3 and 2 give the main memo three fifths of the width and the right memo two
  // fifths.
  memos->addWidget(Main, 3);
  memos->addWidget(Right, 2);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(Caption));
  layout->addLayout(memos, 1);
  return page;
}

QFileDialog* NewFileDialog(QWidget* Parent, const QString& Title, QFileDialog::AcceptMode Mode) {
  auto* dialog = new QFileDialog(Parent, Title);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(Mode);
  dialog->setDefaultSuffix(QStringLiteral("cfg"));
  dialog->setNameFilters({QStringLiteral("Файлы настройки (*.cfg)"), QStringLiteral("Все файлы (*.*)")});
  return dialog;
}

}  // namespace

ObmenPage::ObmenPage(TFelLam& Lam, QWidget* Parent) : QWidget(Parent), lam_(Lam) {
  mPriemFromLam = NewMemo();
  mSendToClient = NewMemo();
  mSendToLam = NewMemo();
  mPriemFromClient = NewMemo();
  // The filter goes on the viewports because a scroll area receives its mouse events there, not on
  // the QPlainTextEdit itself.
  for (QPlainTextEdit* memo : {mPriemFromLam, mSendToClient, mSendToLam, mPriemFromClient})
    memo->viewport()->installEventFilter(this);
  auto* traffic = new TPageControl;
  traffic->addTab(TrafficPage(QStringLiteral("Прием от сервера ЛАМ  "), mPriemFromLam, mSendToClient),
                  QStringLiteral("Прием"));
  traffic->addTab(TrafficPage(QStringLiteral("Передача серверу ЛАМ  "), mSendToLam, mPriemFromClient),
                  QStringLiteral("Передача"));

  mCfgSistem = NewMemo();
  ePathCfg = new QLineEdit;
  ePathCfg->setReadOnly(true);
  sbLoadFile = new QPushButton(QStringLiteral("Откр."));
  sbSaveFile = new QPushButton(QStringLiteral("Сохр."));
  // Both stay disabled until ApplyRights grants the line's data.
  sbLoadFile->setEnabled(false);
  sbSaveFile->setEnabled(false);
  auto* settings = new QWidget;
  auto* path = new QHBoxLayout;
  path->addWidget(new QLabel(QStringLiteral("Путь к файлам *.cfg     ")));
  path->addWidget(ePathCfg, 1);
  path->addWidget(sbLoadFile);
  path->addWidget(sbSaveFile);
  auto* settingsLayout = new QVBoxLayout(settings);
  settingsLayout->addLayout(path);
  settingsLayout->addWidget(mCfgSistem, 1);

  Tabs = new TPageControl;
  Tabs->addTab(traffic, QStringLiteral("Обмен"));
  Tabs->addTab(settings, QStringLiteral("Настройки"));
  auto* page = new QVBoxLayout(this);
  page->addWidget(Tabs);

  connect(sbLoadFile, &QPushButton::clicked, this, &ObmenPage::sbLoadFileClick);
  connect(sbSaveFile, &QPushButton::clicked, this, &ObmenPage::sbSaveFileClick);
}

void ObmenPage::ShowLamExchange(int v, const TLamTraffic& Traffic) {
  // Any v other than 0 or 1 leaves every memo as it was.
  if (v == 0) {
    ShowLines(mPriemFromLam, Traffic.PriemFromLam);
    ShowLines(mSendToClient, Traffic.SendToClient);
  } else if (v == 1) {
    ShowLines(mPriemFromClient, Traffic.PriemFromClient);
    ShowLines(mSendToLam, Traffic.SendToLam);
  }
}

void ObmenPage::AllMemoDblClick() {
  LamFrozen = !LamFrozen;
  const QColor colour = ToQColor(LamFrozen ? clMaroon : clBlack);
  for (QPlainTextEdit* memo : {mPriemFromLam, mSendToClient, mSendToLam, mPriemFromClient}) SetTextColor(memo, colour);
}

bool ObmenPage::eventFilter(QObject* Watched, QEvent* Event) {
  // The event goes on to the base filter and is not consumed, so the memo still handles the double
  // click itself.
  if (Event->type() == QEvent::MouseButtonDblClick) AllMemoDblClick();
  return QWidget::eventFilter(Watched, Event);
}

void ObmenPage::ShowSettings() {
  // The path and the text are read under the same lock, so both come from one state of the line.
  std::lock_guard<std::recursive_mutex> lock(lam_.Lock);
  ePathCfg->setText(QString::fromStdString(lam_.PathCfg()));
  ShowLines(mCfgSistem, lam_.CfgSistem);
}

void ObmenPage::ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor&) {
  const TGrant grant = Grant(Rights, TControls::LineData);
  // With Unchanged, the memo and buttons stay as an earlier call left them. Granted makes the text
  // editable in EditColor and enables both buttons. Any other grant makes it read-only in black
  // and disables them.
  if (grant == TGrant::Unchanged) return;
  const bool granted = grant == TGrant::Granted;
  mCfgSistem->setReadOnly(!granted);
  SetTextColor(mCfgSistem, granted ? EditColor : ToQColor(clBlack));
  sbLoadFile->setEnabled(granted);
  sbSaveFile->setEnabled(granted);
}

void ObmenPage::OpenInCfgFolder(QFileDialog* Dialog) {
  // Where the folder is not there, the dialog stays where it was.
  const std::string folder = platform::MapPath(lam_.PathCfg());
  if (platform::DirectoryExists(folder)) Dialog->setDirectory(QString::fromStdString(folder));
}

void ObmenPage::sbLoadFileClick() {
  // The dialogs are made when first used, not with the page: they load the
  // file system's icons and image plugins.
  if (sdOpenFile == nullptr) {
    // open() shows the dialog window-modal and returns at once, so the file is loaded later, in
    // LoadFile, when fileSelected fires.
    sdOpenFile = NewFileDialog(this, QStringLiteral("Загрузка файла настройки"), QFileDialog::AcceptOpen);
    connect(sdOpenFile, &QFileDialog::fileSelected, this, &ObmenPage::LoadFile);
  }
  OpenInCfgFolder(sdOpenFile);
  sdOpenFile->open();
}

void ObmenPage::sbSaveFileClick() {
  if (sdSaveFile == nullptr) {
    sdSaveFile = NewFileDialog(this, QStringLiteral("Сохраниение файлов настройки"), QFileDialog::AcceptSave);
    connect(sdSaveFile, &QFileDialog::fileSelected, this, &ObmenPage::SaveFile);
  }
  OpenInCfgFolder(sdSaveFile);
  // Once a file has been chosen for loading, the save dialog proposes that same file.
  if (!openedFile_.isEmpty()) sdSaveFile->selectFile(openedFile_);
  sdSaveFile->open();
}

void ObmenPage::LoadFile(const QString& File) {
  // The name is kept even when the load fails, so Save still proposes it.
  openedFile_ = File;
  // The lines start as the memo's current text before the load is tried.
  platform::TStringList lines = FromMemo(mCfgSistem);
  // A file that is not there changes nothing.
  if (TFelLam::LoadTextFile(File.toStdString(), lines)) ShowLines(mCfgSistem, lines);
}

void ObmenPage::SaveFile(const QString& File) {
  platform::TStringList lines = FromMemo(mCfgSistem);
  {
    // Parsed again only at the next start; written back to tpSistem.cfg at shut-down.
    std::lock_guard<std::recursive_mutex> lock(lam_.Lock);
    lam_.CfgSistem = lines;
  }
  const int error = TFelLam::SaveTextFile(File.toStdString(), lines);
  // The memo is redrawn from the saved lines whether or not the write succeeded.
  ShowLines(mCfgSistem, lines);
  // Only a nonzero code from SaveTextFile is reported. CfgSistem has already been replaced either
  // way.
  if (error != 0) emit Failed(QStringLiteral("Ошибка записи в файл: ") + File);
}

}  // namespace station
