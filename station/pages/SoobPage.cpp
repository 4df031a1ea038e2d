#include "station/pages/SoobPage.h"

#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "engine/QenCalcA.h"
#include "station/Panels.h"

namespace station {

namespace {

constexpr int kAliases = 2;

}  // namespace

SoobPage::SoobPage(TQenCalcA& Engine, std::function<TRights()> Rights, QWidget* Parent)
    : QWidget(Parent), engine_(Engine), rights_(std::move(Rights)) {
  ComboSoob = new QComboBox;
  // The second item begins with a Latin "C", as the form has always shown it.
  ComboSoob->addItems({QStringLiteral(" Сообщения об отказах"), QStringLiteral(" Cообщения об изменениях"),
                       QStringLiteral(" Псевдонимы протоколов")});
  MemoSoob = new QPlainTextEdit;
  MemoSoob->setReadOnly(true);
  MemoSoob->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoSoob->installEventFilter(this);
  SoobFontButton = new QPushButton(QStringLiteral("Шрифт..."));
  SoobPrintButton = new QPushButton(QStringLiteral("Печать"));

  auto* bar = new QHBoxLayout;
  bar->addWidget(ComboSoob, 1);
  bar->addWidget(SoobFontButton);
  bar->addWidget(SoobPrintButton);
  auto* page = new QVBoxLayout(this);
  page->addLayout(bar);
  page->addWidget(MemoSoob, 1);

  // Shown the first time, the memo gets its size after it is filled, and
  // again whenever the window's size changes: the newest line stays in
  // sight until the operator scrolls away from it.
  QScrollBar* scroll = MemoSoob->verticalScrollBar();
  connect(scroll, &QScrollBar::rangeChanged, this, [this, scroll](int, int Max) {
    if (atNewest_) scroll->setValue(Max);
  });
  connect(scroll, &QScrollBar::actionTriggered, this, [this] { atNewest_ = false; });
  connect(ComboSoob, &QComboBox::currentIndexChanged, this, &SoobPage::ShowMessages);
  connect(SoobFontButton, &QPushButton::clicked, this, &SoobPage::SoobFontButtonClick);
  connect(SoobPrintButton, &QPushButton::clicked, this, &SoobPage::PrintClicked);
}

void SoobPage::ShowMessages() {
  const platform::TStringList* list = nullptr;
  switch (ComboSoob->currentIndex()) {
    case 0: list = &engine_.ListAlarm(); break;
    case 1: list = &engine_.ListIzmen(); break;
    case kAliases: list = &engine_.ListAliasPrt(); break;
    default: break;
  }
  QStringList lines;
  if (list != nullptr)
    for (const std::string& line : list->Lines()) lines << QString::fromStdString(line);
  MemoSoob->setPlainText(lines.join('\n'));
  // The lists grow at their end: the newest message is in sight.
  atNewest_ = list != &engine_.ListAliasPrt();
  if (atNewest_) {
    MemoSoob->setTextCursor(QTextCursor(MemoSoob->document()->lastBlock()));
    MemoSoob->ensureCursorVisible();
  }
}

void SoobPage::ApplyRights(const TRights& Rights, const QColor& EditColor, const QColor& ViewColor) {
  const bool granted = Grant(Rights, TControls::EditGrids) == TGrant::Granted;
  SetTextColor(MemoSoob, granted ? EditColor : ViewColor);
  MemoSoob->setReadOnly(!granted);
}

bool SoobPage::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == MemoSoob && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    // Before the memo breaks the line: the lines as the operator sees them.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) MemoSoobKeyPress();
  }
  return QWidget::eventFilter(Watched, Event);
}

void SoobPage::MemoSoobKeyPress() {
  if (ComboSoob->currentIndex() != kAliases || !Allows(rights_(), TRight::EditAliases)) return;
  engine_.ListAliasPrt().SetText(MemoSoob->toPlainText().toStdString());
}

void SoobPage::SoobFontButtonClick() {
  auto* dialog = new QFontDialog(MemoSoob->font(), this);
  dialog->setOption(QFontDialog::DontUseNativeDialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFontDialog::fontSelected, MemoSoob, &QPlainTextEdit::setFont);
  dialog->open();
}

}  // namespace station
