// "Сообщения": the engine's alarm list, change log and protocol aliases.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/QenCalcA.h"
#include "station/UQen.h"

// The items' order is the order of the lists chosen in ShowMessages: index 0 shows the alarms, 1
// the changes and 2 the protocol aliases, so moving an item here changes which engine list it
// shows.
void TFQen::BuildMessagesPage() {
  ComboSoob = new QComboBox;
  // The second item begins with a Latin "C", as the form has always shown it.
  ComboSoob->addItems({QStringLiteral(" Сообщения об отказах"), QStringLiteral(" Cообщения об изменениях"),
                       QStringLiteral(" Псевдонимы протоколов")});
  MemoSoob = new QPlainTextEdit;
  MemoSoob->setReadOnly(true);
  // Each new choice refills the memo from the engine at once.
  connect(ComboSoob, &QComboBox::currentIndexChanged, this, &TFQen::ShowMessages);
  auto* page = new QVBoxLayout(SoobSheet);
  page->addWidget(ComboSoob);
  page->addWidget(MemoSoob, 1);
}

bool TFQen::ShowsMessagesPage() const {
  return PageControl1->currentWidget() == TabSheet2 && RPPageControl2->currentWidget() == SoobSheet;
}

void TFQen::RefreshMemo(int Item) {
  // Item uses the combo's numbering (0 alarms, 1 changes, 2 aliases); a list that is not on screen
  // is not read.
  if (ShowsMessagesPage() && ComboSoob->currentIndex() == Item) ShowMessages();
}

void TFQen::ShowMessages() {
  // This stays null for index -1 (no item chosen), and the memo is then emptied.
  const platform::TStringList* list = nullptr;
  switch (ComboSoob->currentIndex()) {
    case 0: list = &QenCalc1->ListAlarm(); break;
    case 1: list = &QenCalc1->ListIzmen(); break;
    case 2: list = &QenCalc1->ListAliasPrt(); break;
    default: break;
  }
  QStringList lines;
  if (list != nullptr)
    for (const std::string& line : list->Lines()) lines << QString::fromStdString(line);
  // The whole text is replaced, so each call redraws the full list.
  MemoSoob->setPlainText(lines.join('\n'));
}
