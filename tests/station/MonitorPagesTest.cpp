// The lower half of "Данные для контроля" (messages, exchange monitor, file
// paths, alarm sounds), the window's settings, printing and scaling, driven
// as an operator drives them against the window's own engine and module line.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/Colors.h"
#include "controls/NewGrids.h"
#include "exchange/FelLam.h"
#include "platform/Codec.h"
#include "platform/IniFile.h"
#include "platform/Translations.h"
#include "station/AlarmSounds.h"
#include "station/pages/DopPage.h"
#include "station/pages/ObmenPage.h"
#include "station/pages/RepDataPage.h"
#include "station/pages/SoobPage.h"
#include "station/pages/SoundPage.h"
#include "station/pages/TrendPage.h"
#include "tests/support/ButtonTexts.h"
#include "tests/station/PdfText.h"
#include "tests/station/WavFiles.h"
#include "tests/station/WindowFixture.h"

namespace {

using testsupport::ButtonTexts;

using Lines = std::vector<std::string>;

class MonitorPages : public PagesFixture {
 protected:
  // The module configuration folder "c:\Lam\Cfg" with this mapping text,
  // and further folders of the engine's list, as after a restart.
  void StartWith(const std::string& mapping, const std::string& moreFolders = "") {
    window.reset();  // saves its own folder list
    env.write("root/c/Fel/Qen/QenPathFile.txt", "c:\\Lam\\Cfg\r\n" + moreFolders);
    env.write("root/c/Lam/Cfg/tpSistem.cfg", mapping);
    window = std::make_unique<TFQen>();
    HoldLine();
  }

  void ShowLowerPage(QWidget* sheet) {
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    window->RPPageControl2->setCurrentWidget(sheet);
    QApplication::processEvents();
  }

  static QColor TextColor(const QPlainTextEdit* memo) { return memo->palette().color(QPalette::Text); }

  // Starts typing into a grid cell: selects it, then the keys.
  static void TypeInto(TNewStrGrid& grid, int col, int row, const QString& text) {
    grid.setFocus();
    grid.SetCurrentCell(col, row);
    Type(text);
  }

  // The file dialog that is open, given the file chosen.
  template <class Dialog>
  Dialog* OpenDialog() {
    QApplication::processEvents();
    for (Dialog* dialog : window->findChildren<Dialog*>())
      if (dialog->isVisible()) return dialog;
    return nullptr;
  }

  // A click on the tab of a sheet, as the operator shows a page.
  static void ClickTabOf(QTabWidget* pages, QWidget* sheet) {
    QTabBar* tabs = pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pages->indexOf(sheet)).center());
    QApplication::processEvents();
  }

  // A click on a radio button's caption.
  static void Click(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2)); }

  // A file name typed into a file dialog and Enter.
  void Choose(QFileDialog* dialog, const std::string& file) {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(env.path(file)));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
  }

  QList<QMessageBox*> Boxes() const { return window->findChildren<QMessageBox*>(); }

  station::AlarmSounds& Sounds() { return *window->Sounds; }
  station::SoundPage& Zvuk() { return window->ZvukBuilt(); }
  station::ObmenPage& Obmen() { return window->ObmenBuilt(); }
  station::DopPage& Dop() { return window->DopBuilt(); }
  station::SoobPage& Soob() { return window->SoobBuilt(); }

  // The window's printer writes this PDF file.
  QString PrintToPdf(const char* name) {
    const QString pdf = QString::fromStdString(env.path(name));
    window->Printer().setOutputFormat(QPrinter::PdfFormat);
    window->Printer().setOutputFileName(pdf);
    return pdf;
  }
};

// ---- Messages -----------------------------------------------------------------------------------

TEST_F(MonitorPages, TheAliasesAreEditedByTheLevelsThatOwnThem) {
  Engine().ListAliasPrt().SetText("PRN1\r\n");
  ShowWindow();
  ShowLowerPage(window->SoobSheet);
  const struct {
    bool ok;
    int level;
    bool editable;  // the memo by the level found
    bool stored;    // Enter hands the lines to the engine
  } cases[] = {{true, 1, true, true}, {true, 0, true, true},  {false, 1, true, false},
               {true, 2, false, false}, {false, -1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ok << " " << c.level);
    Engine().ListAliasPrt().SetText("PRN1\r\n");
    Grant(c.ok, c.level);
    Soob().ComboSoob->setCurrentIndex(2);
    Soob().ShowMessages();
    EXPECT_EQ(!Soob().MemoSoob->isReadOnly(), c.editable);
    EXPECT_EQ(TextColor(Soob().MemoSoob), c.editable ? window->EditColor : window->ViewColor);
    Soob().MemoSoob->setFocus();
    Soob().MemoSoob->moveCursor(QTextCursor::End);
    QTest::keyClick(Soob().MemoSoob, Qt::Key_Return);
    Type("PRN2");
    QTest::keyClick(Soob().MemoSoob, Qt::Key_Return);
    EXPECT_EQ(Engine().ListAliasPrt().Lines(), c.stored ? Lines({"PRN1", "PRN2"}) : Lines({"PRN1"}));
  }
  // The alarm list is not the aliases: Enter there hands nothing over.
  Grant(true, 0);
  Soob().ComboSoob->setCurrentIndex(0);
  Soob().MemoSoob->setFocus();
  QTest::keyClick(Soob().MemoSoob, Qt::Key_Return);
  EXPECT_EQ(Engine().ListAliasPrt().Lines(), Lines({"PRN1"}));
}

TEST_F(MonitorPages, TheFontButtonSetsTheMemosFont) {
  ShowWindow();
  ShowLowerPage(window->SoobSheet);
  QTest::mouseClick(Soob().SoobFontButton, Qt::LeftButton);
  auto* dialog = OpenDialog<QFontDialog>();
  ASSERT_NE(dialog, nullptr);
  QFont chosen("DejaVu Serif");
  chosen.setPointSize(12);
  dialog->setCurrentFont(chosen);
  dialog->accept();
  EXPECT_EQ(Soob().MemoSoob->font().family(), "DejaVu Serif");
  EXPECT_EQ(Soob().MemoSoob->font().pointSize(), 12);
}

// ---- Exchange monitor ---------------------------------------------------------------------------

TEST_F(MonitorPages, TheTrafficShowsAfterEachEventAndADoubleClickFreezesIt) {
  TFelLam& lam = *window->FelLam1;
  auto traffic = [&](const std::string& tag) {
    std::lock_guard<std::recursive_mutex> lock(lam.Lock);
    lam.PriemFromLam.SetText("Rk2h 1 " + tag + "\r\n");
    lam.SendToClient.SetText("14.12.2026 10:00:00\r\nQ1=" + tag + "\r\n");
    lam.PriemFromClient.SetText("FINAL=" + tag + "\r\n");
    lam.SendToLam.SetText("Rw4a 1 " + tag + "\r\n");
  };
  // The line fires its event after a cycle (0) and after a request (1).
  auto fire = [&](int v) { lam.OnRefreshData(&lam, v); };
  auto shown = [&] {
    return QStringList({Obmen().mPriemFromLam->toPlainText(), Obmen().mSendToClient->toPlainText(),
                        Obmen().mPriemFromClient->toPlainText(), Obmen().mSendToLam->toPlainText()});
  };
  ShowWindow();
  ShowLowerPage(window->ObmenSheet);

  traffic("1");
  fire(0);
  EXPECT_EQ(shown(), QStringList({"Прием от модулей ЛАМ\nRk2h 1 1", "Передача клиенту\n14.12.2026 10:00:00\nQ1=1", "",
                                  ""}));
  fire(1);
  fire(2);  // other values show nothing
  const QStringList first = {"Прием от модулей ЛАМ\nRk2h 1 1", "Передача клиенту\n14.12.2026 10:00:00\nQ1=1",
                             "Прием от клиента\nFINAL=1", "Передача модулям ЛАМ\nRw4a 1 1"};
  EXPECT_EQ(shown(), first);

  // Frozen: the line goes on, the memos keep what they showed, in maroon.
  QTest::mouseDClick(Obmen().mSendToLam->viewport(), Qt::LeftButton);
  EXPECT_TRUE(Obmen().LamFrozen);
  for (const QPlainTextEdit* memo :
       {Obmen().mPriemFromLam, Obmen().mSendToClient, Obmen().mPriemFromClient, Obmen().mSendToLam})
    EXPECT_EQ(TextColor(memo), ToQColor(clMaroon));
  traffic("2");
  fire(0);
  fire(1);
  EXPECT_EQ(shown(), first);

  // Running again: black, and the next event shows the line as it is.
  QTest::mouseDClick(Obmen().mPriemFromLam->viewport(), Qt::LeftButton);
  EXPECT_FALSE(Obmen().LamFrozen);
  EXPECT_EQ(TextColor(Obmen().mPriemFromLam), ToQColor(clBlack));
  EXPECT_EQ(shown(), first);
  fire(0);
  EXPECT_EQ(Obmen().mPriemFromLam->toPlainText(), "Прием от модулей ЛАМ\nRk2h 1 2");
}

// A visit to "Обмен", the page already made, repaints its own place, each
// of its controls once a paint: the pages above it ("Мгновенные") are not
// repainted, as they were when the switch had every tab widget up to the
// window lay itself out anew, and no paint draws the page twice, as each
// did while the page filled its own background.
TEST_F(MonitorPages, AVisitToAPageAlreadyMadeRepaintsItsPlaceOnceAPaint) {
  struct PaintWatch : QObject {
    QWidget* above = nullptr;
    QWidget* page = nullptr;
    std::vector<std::string> paintedAbove;
    std::map<QWidget*, int> paintsOnPage;  // in the window's paint under way
    std::vector<std::string> paintedTwice;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget == nullptr) return false;
      if (event->type() == QEvent::UpdateRequest && widget->isWindow()) paintsOnPage.clear();
      if (event->type() != QEvent::Paint) return false;
      if (widget == above || above->isAncestorOf(widget)) paintedAbove.push_back(widget->metaObject()->className());
      if (page->isAncestorOf(widget) && ++paintsOnPage[widget] == 2)
        paintedTwice.push_back(widget->metaObject()->className());
      return false;
    }
  } watch;
  watch.above = window->RPPageControl1;
  watch.page = window->ObmenSheet;
  // Every layout level up to the window takes a pass of its own.
  const auto settle = [] {
    for (int pass = 0; pass < 20; ++pass) QCoreApplication::sendPostedEvents();
  };
  ShowWindow();
  ShowLowerPage(window->ObmenSheet);
  ClickTabOf(window->RPPageControl2, window->TrendSheet);
  settle();
  qApp->installEventFilter(&watch);
  ClickTabOf(window->RPPageControl2, window->ObmenSheet);
  settle();
  qApp->removeEventFilter(&watch);
  EXPECT_EQ(window->RPPageControl2->currentWidget(), window->ObmenSheet);
  EXPECT_EQ(watch.paintedAbove, std::vector<std::string>{});
  EXPECT_TRUE(watch.paintsOnPage.count(Obmen().mPriemFromLam->viewport()));
  EXPECT_EQ(watch.paintedTwice, std::vector<std::string>{});
}

// A command refused for the path it names shows in the exchange log.
TEST_F(MonitorPages, ACommandRefusedForItsPathShowsInTheExchangeLog) {
  ShowWindow();
  ShowLowerPage(window->ObmenSheet);
  const std::string outside = env.path("outside.bin");
  EXPECT_EQ(window->SetStrData("SaveConst " + outside), "0");
  Drain();
  EXPECT_TRUE(Obmen().mSendToLam->toPlainText().startsWith(
      QString::fromStdString("Передача модулям ЛАМ\nSaveConst: отказ, путь вне папки станции: " + outside + "   ")))
      << Obmen().mSendToLam->toPlainText().toStdString();
  EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(MonitorPages, TheMappingTextLoadsAndSavesAndIsWrittenBackAtShutDown) {
  const std::string mapping = "[\r\nRk2h 1\r\nQ1=1 F\r\n]\r\n";
  StartWith(mapping);
  ShowWindow();
  ShowLowerPage(window->ObmenSheet);
  EXPECT_EQ(Obmen().ePathCfg->text(), "c:\\Lam\\Cfg\\");
  EXPECT_TRUE(Obmen().ePathCfg->isReadOnly());
  EXPECT_EQ(Obmen().mCfgSistem->toPlainText(), "[\nRk2h 1\nQ1=1 F\n]");
  const int rk2h = window->FelLam1->Rk2hCount;

  // Loading and saving are for the levels that own the line's data.
  const struct {
    bool ok;
    int level;
    bool enabled;
  } rights[] = {{false, 0, false}, {true, 1, true}, {true, 4, true}, {false, 1, false}, {true, 0, true}};
  for (const auto& r : rights) {
    Grant(r.ok, r.level);
    EXPECT_EQ(Obmen().sbLoadFile->isEnabled(), r.enabled) << r.ok << r.level;
    EXPECT_EQ(Obmen().sbSaveFile->isEnabled(), r.enabled) << r.ok << r.level;
    EXPECT_EQ(!Obmen().mCfgSistem->isReadOnly(), r.enabled) << r.ok << r.level;
  }

  // Loading: the dialog opens in the configuration folder; lines left-trimmed, empty ones dropped.
  env.write("root/c/Lam/Cfg/other.cfg", "  [\r\n\r\n   Rs2a 2\r\nX=1 2\r\n]\r\n");
  QTest::mouseClick(Obmen().sbLoadFile, Qt::LeftButton);
  auto* open = OpenDialog<QFileDialog>();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->windowTitle(), "Загрузка файла настройки");
  EXPECT_EQ(open->directory().absolutePath(), QString::fromStdString(env.path("root/c/Lam/Cfg")));
  EXPECT_EQ(open->nameFilters(), QStringList({"Файлы настройки (*.cfg)", "Все файлы (*.*)"}));
  Choose(open, "root/c/Lam/Cfg/other.cfg");
  EXPECT_EQ(Obmen().mCfgSistem->toPlainText(), "[\nRs2a 2\nX=1 2\n]");
  // A file that is not there changes nothing.
  QTest::mouseClick(Obmen().sbLoadFile, Qt::LeftButton);
  open = OpenDialog<QFileDialog>();
  ASSERT_NE(open, nullptr);
  Choose(open, "root/c/Lam/Cfg/none.cfg");
  EXPECT_EQ(Obmen().mCfgSistem->toPlainText(), "[\nRs2a 2\nX=1 2\n]");

  // Saving to another file: the operator's text, trimmed, in that file and in
  // the line's text; the mapping in force stays until the next start.
  Obmen().mCfgSistem->setPlainText("[\n   Rs2a 2\n\nX=1 2\n]");
  QTest::mouseClick(Obmen().sbSaveFile, Qt::LeftButton);
  auto* save = OpenDialog<QFileDialog>();
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->windowTitle(), "Сохраниение файлов настройки");
  EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(save->defaultSuffix(), "cfg");
  Choose(save, "root/c/Lam/Cfg/saved");
  const std::string saved = "[\r\nRs2a 2\r\nX=1 2\r\n]\r\n";
  EXPECT_EQ(env.read("root/c/Lam/Cfg/saved.cfg"), saved);
  {
    std::lock_guard<std::recursive_mutex> lock(window->FelLam1->Lock);
    EXPECT_EQ(window->FelLam1->CfgSistem.Lines(), Lines({"[", "   Rs2a 2", "", "X=1 2", "]"}));
    EXPECT_EQ(window->FelLam1->Rk2hCount, rk2h);
    EXPECT_EQ(window->FelLam1->Rs2aCount, 0);
  }
  EXPECT_EQ(env.read("root/c/Lam/Cfg/tpSistem.cfg"), mapping);
  window->PrlOk = true;
  window->close();
  window.reset();
  EXPECT_EQ(env.read("root/c/Lam/Cfg/tpSistem.cfg"), saved);
}

TEST_F(MonitorPages, TheHiddenReInitialisationListsTheMappingsModels) {
  StartWith("[\r\nRk2h 1\r\nQ1=1 F\r\n]\r\n[\r\nRs2a 2\r\n]\r\n[\r\n");
  EXPECT_TRUE(Dop().ModPanel->isHidden());
  ShowWindow();
  ShowLowerPage(window->DopSheet);
  EXPECT_FALSE(Dop().ModPanel->isVisible());
  auto items = [&] {
    QStringList texts;
    for (int i = 0; i < Dop().ComboModType->count(); ++i) texts << Dop().ComboModType->itemText(i);
    return texts;
  };
  EXPECT_EQ(items(), QStringList({"Rk2h 1", "Rs2a 2"}));
  EXPECT_EQ(Dop().ComboModType->currentIndex(), 0);
  // Only the levels that own the line's data re-initialise.
  EXPECT_FALSE(Dop().ActButton->isEnabled());
  Grant(true, 1);

  // "Обновить настройку модуля": the selected module goes to the line.
  EXPECT_EQ(window->FelLam1->ReInit(), "");
  Dop().ComboActKind->setCurrentIndex(1);
  Dop().ComboModType->setCurrentIndex(1);
  Dop().ActButton->click();
  // The line re-initialises once its worker has parked.
  for (QDeadlineTimer limit(testsupport::kWait.count()); window->FelLam1->ReInit().empty() && !limit.hasExpired();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(window->FelLam1->ReInit(), "Err");  // no such module on this line

  // "Обновить список модулей": the list as the text now stands.
  {
    std::lock_guard<std::recursive_mutex> lock(window->FelLam1->Lock);
    window->FelLam1->CfgSistem.SetText("[\r\nRw4a 3\r\n]\r\n");
  }
  Dop().ComboActKind->setCurrentIndex(0);
  Dop().ActButton->click();
  EXPECT_EQ(items(), QStringList({"Rw4a 3"}));
  EXPECT_EQ(Dop().ComboModType->currentIndex(), 0);
}

// ---- File paths ---------------------------------------------------------------------------------

TEST_F(MonitorPages, TheFoldersAreEditedLineByLineAndSavedFromTheGrid) {
  StartWith("", "c:\\Trend\r\n");
  ShowWindow();
  ShowLowerPage(window->DopSheet);
  TNewStrGrid& grid = *Dop().PrgGrid;
  EXPECT_EQ(grid.Cells(0, 0), "Вид файла");
  EXPECT_EQ(grid.Cells(1, 0), "Каталог/имя");
  EXPECT_EQ(grid.Cells(0, 5), "Все данные");
  EXPECT_EQ(grid.Cells(1, 1), "c:\\Lam\\Cfg");
  EXPECT_EQ(grid.Cells(1, 2), "c:\\Trend");
  EXPECT_EQ(grid.Cells(1, 3), "");

  // Level 3 may not change the folders.
  Grant(true, 3);
  TypeInto(grid, 1, 4, "x");
  Enter();
  EXPECT_EQ(Engine().ListPathFile().Lines(), Lines({"c:\\Lam\\Cfg", "c:\\Trend"}));
  EXPECT_EQ(grid.FontColor(), window->ViewColor);

  // Row 4 of a list of two lines: the third line stays empty, so that the
  // archive folder is the fourth line, where it is read from.
  Grant(true, 1);
  EXPECT_EQ(grid.FontColor(), window->EditColor);
  TypeInto(grid, 1, 4, "c:\\Arh");
  Enter();
  EXPECT_EQ(Engine().ListPathFile().Lines(), Lines({"c:\\Lam\\Cfg", "c:\\Trend", "", "c:\\Arh"}));
  EXPECT_EQ(grid.Cells(1, 4), "c:\\Arh");
  // Row 5: the all-data file is written into its folder at once.
  TypeInto(grid, 1, 5, "c:\\Data");
  Enter();
  EXPECT_EQ(Engine().ListPathFile()[4], "c:\\Data");
  EXPECT_TRUE(std::filesystem::exists(env.path("root/c/Data/QenAllData.txt")));
  // An existing line is replaced.
  TypeInto(grid, 1, 2, "c:\\Trend2");
  Enter();
  EXPECT_EQ(Engine().ListPathFile()[1], "c:\\Trend2");

  // A double click on the archive row writes the summary archive.
  const auto archives = [&] {
    int count = 0;
    if (std::filesystem::exists(env.path("root/c/Arh")))
      for (const auto& entry : std::filesystem::directory_iterator(env.path("root/c/Arh")))
        count += entry.path().extension() == ".rpt";
    return count;
  };
  Grant(false, -1);
  DoubleClick(grid, 1, 4);
  EXPECT_EQ(archives(), 0);
  Grant(true, 5);
  DoubleClick(grid, 1, 4);
  EXPECT_EQ(archives(), 1);
}

// ---- Alarm sounds -------------------------------------------------------------------------------

TEST_F(MonitorPages, TheSoundGridIsEditedByRights) {
  ShowWindow();
  ShowLowerPage(window->ZvukSheet);
  TNewStrGrid& grid = *Zvuk().SndGrid;
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.RowCount(), 14);
  EXPECT_EQ(grid.Cells(0, 7), "Пожар");
  EXPECT_EQ(grid.Cells(2, 0), "Воспр.");
  EXPECT_TRUE(Zvuk().RadioButton1->isChecked());

  Grant(true, 2);
  TypeInto(grid, 1, 7, "c:\\Звуки\\пожар.wav");
  Enter();
  EXPECT_EQ(Sounds().Rows[7].File, "c:\\Звуки\\пожар.wav");
  // Esc puts back what the cell held.
  TypeInto(grid, 1, 7, "x");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(grid.Cells(1, 7), "c:\\Звуки\\пожар.wav");
  // A double click plays or silences it.
  for (const char* play : {"Да", "Нет", "Да"}) {
    DoubleClick(grid, 2, 7);
    EXPECT_EQ(grid.Cells(2, 7), play);
  }
  Grant(false, 2);
  DoubleClick(grid, 2, 7);
  EXPECT_EQ(grid.Cells(2, 7), "Да");

  // Count mode: a fourth column of counts.
  Grant(true, 2);
  Click(Zvuk().RadioButton2);
  EXPECT_FALSE(Zvuk().RadioButton1->isChecked());
  EXPECT_TRUE(Zvuk().RadioButton2->isChecked());
  EXPECT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.Cells(3, 0), "*Кол-во");
  EXPECT_EQ(Sounds().Mode, station::TPlayMode::Counted);
  // A count that is no number: the count the cell held, or 1.
  const struct {
    const char* typed;
    const char* kept;
  } counts[] = {{"abc", "1"}, {"3", "3"}, {"x", "3"}, {" 05", "5"}};
  for (const auto& c : counts) {
    TypeInto(grid, 3, 7, c.typed);
    Enter();
    EXPECT_EQ(grid.Cells(3, 7), c.kept) << c.typed;
  }
  // A count entered anew starts the plays again.
  env.write("root/c/Звуки/пожар.wav", testsupport::Sound(1));
  Sounds().BeginPass();
  Sounds().QueueSound(7);
  EXPECT_EQ(Sounds().SndCount(7), 1);
  TypeInto(grid, 3, 7, "2");
  Enter();
  EXPECT_EQ(Sounds().SndCount(7), 0);
  Click(Zvuk().RadioButton1);
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_FALSE(Zvuk().RadioButton2->isChecked());

  // Level 3: no typing, and the play criterion is not the operator's to choose.
  Grant(true, 3);
  TypeInto(grid, 1, 7, "y");
  Enter();
  EXPECT_EQ(Sounds().Rows[7].File, "c:\\Звуки\\пожар.wav");
  const struct {
    bool ok;
    int level;
    bool modes;
  } modes[] = {{true, 3, false}, {false, 0, true}, {true, 2, true}, {false, -1, false}};
  for (const auto& m : modes) {
    Grant(m.ok, m.level);
    EXPECT_EQ(Zvuk().RadioButton1->isEnabled(), m.modes) << m.level;
    EXPECT_EQ(Zvuk().RadioButton2->isEnabled(), m.modes) << m.level;
  }
}

// What is typed into the sound grid stays in the cell when the operator
// leaves it without Enter, whichever way, and the alarms' next pass plays it.
TEST_F(MonitorPages, TextTypedIntoTheSoundGridStaysWhenTheCellIsLeft) {
  env.write("root/c/Звуки/пожар.wav", testsupport::Sound(1));
  ShowWindow();
  Grant(true, 2);
  ClickTabOf(window->PageControl1, window->TabSheet2);
  ClickTabOf(window->RPPageControl2, window->ZvukSheet);
  ASSERT_NE(window->Zvuk, nullptr);
  TNewStrGrid& grid = *window->Zvuk->SndGrid;
  Click(Zvuk().RadioButton2);  // count mode
  const QString file = "c:\\Звуки\\пожар.wav";
  const struct {
    const char* name;
    int col, row;
    QString typed;
    std::function<void()> leave;
  } cases[] = {
      {"a click on another cell", 1, 7, file,
       [&] { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(1, 9).center()); }},
      {"an arrow key", 3, 7, "2", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); }},
      {"Tab", 1, 8, "c:\\нет.wav", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
      {"another control", 3, 8, "abc", [&] { Zvuk().RadioButton2->setFocus(Qt::MouseFocusReason); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TypeInto(grid, c.col, c.row, c.typed);
    c.leave();
    QApplication::processEvents();
    EXPECT_EQ(grid.Cells(c.col, c.row), c.typed);
    const station::TSoundRow& row = Sounds().Rows[static_cast<std::size_t>(c.row)];
    EXPECT_EQ(QString::fromStdString(c.col == 1 ? row.File : row.Count), c.typed);
  }
  // Esc still puts back what the cell held.
  TypeInto(grid, 1, 7, "x");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(grid.Cells(1, 7), file);

  // The fire alarm plays the file typed, as often as the count typed says.
  DoubleClick(grid, 2, 7);
  ASSERT_EQ(grid.Cells(2, 7), "Да");
  auto& qen = Engine().D.Mgn.KontQen.State;
  for (int state = 0; state < 4; ++state) qen[state] = 1;  // the equipment works
  Engine().D.Mgn.KontBkk.Input.fill(0);
  Engine().D.Mgn.KontBkk.Input[0] = 1;
  FullRefresh();
  EXPECT_EQ(env.read("root/c/Fel/Qen/SndList.txt"), platform::ToCp1251("c:\\Звуки\\пожар.wav\r\n"));
  EXPECT_EQ(Sounds().SndCount(7), 1);
}

TEST_F(MonitorPages, AFireAlarmListsItsSoundAfterAttentionUntilItClears) {
  env.write("root/c/Звуки/пожар.wav", testsupport::Sound(3.4, {testsupport::Chunk("LIST", "INFOx")}));
  env.write("root/c/Звуки/внимание.wav", testsupport::Sound(1.6));
  Sounds().Rows[1] = {"c:\\Звуки\\внимание.wav", "Да", ""};
  Sounds().Rows[7] = {"c:\\Звуки\\пожар.wav", "Да", ""};
  auto& bkk = Engine().D.Mgn.KontBkk.Input;
  auto& qen = Engine().D.Mgn.KontQen.State;
  bkk.fill(0);
  qen.fill(0);
  for (int state = 0; state < 4; ++state) qen[state] = 1;  // the equipment works
  const std::string list = "root/c/Fel/Qen/SndList.txt";

  bkk[0] = 1;  // fire
  FullRefresh();
  EXPECT_EQ(env.read(list), platform::ToCp1251("c:\\Звуки\\внимание.wav\r\nc:\\Звуки\\пожар.wav\r\n"));
  EXPECT_TRUE(window->Timer1->isActive());
  EXPECT_EQ(window->Timer1->interval(), (2 + 3 + 1) * 1000);

  // The fire is out; the list stays until the quiet window ends, then empties.
  bkk[0] = 0;
  FullRefresh();
  EXPECT_EQ(env.read(list), platform::ToCp1251("c:\\Звуки\\внимание.wav\r\nc:\\Звуки\\пожар.wav\r\n"));
  Sounds().Timer1Timer();
  FullRefresh();
  EXPECT_EQ(env.read(list), "");
  EXPECT_EQ(window->Timer1->interval(), 1000);
}

TEST_F(MonitorPages, ABadSoundFileOrListNeverStopsTheRefresh) {
  env.write("root/c/Звуки/пожар.wav", "not a sound");
  Sounds().Rows[7] = {"c:\\Звуки\\пожар.wav", "Да", ""};
  Engine().D.Mgn.KontBkk.Input[0] = 1;
  std::filesystem::create_directories(env.path("root/c/Fel/Qen/SndList.txt"));
  const int alarms = Engine().ListAlarm().Count();
  for (int pass = 0; pass < 3; ++pass) {
    std::filesystem::remove(Saved("QenTekRepD.bin"));
    FullRefresh();
    EXPECT_TRUE(std::filesystem::exists(Saved("QenTekRepD.bin"))) << pass;
  }
  // Each said once in the alarm list; no box on the screen.
  ASSERT_EQ(Engine().ListAlarm().Count(), alarms + 2);
  EXPECT_TRUE(Engine().ListAlarm()[alarms].starts_with("Неправильные звуковые данные. c:\\Звуки\\пожар.wav  "));
  EXPECT_TRUE(Engine().ListAlarm()[alarms + 1].starts_with("Ошибка записи в файл: c:\\Fel\\Qen\\SndList.txt  "));
  EXPECT_TRUE(Boxes().empty());
}

// ---- Settings -----------------------------------------------------------------------------------

TEST_F(MonitorPages, WithoutFinalIniTheWindowTakesItsDesignSizeWhereTheScreenHoldsItWithNoSounds) {
  // The offscreen screen, 800 x 800, holds the form's height of 768 but not
  // its width of 1366: the window is as wide as the screen, in its middle.
  ASSERT_EQ(window->screen()->availableGeometry(), QRect(0, 0, 800, 800));
  EXPECT_EQ(window->pos(), QPoint(0, 16));
  EXPECT_EQ(window->size(), QSize(800, 768));
  EXPECT_EQ(window->windowState(), Qt::WindowNoState);
  EXPECT_TRUE(Zvuk().RadioButton1->isChecked());
  EXPECT_FALSE(Zvuk().RadioButton2->isChecked());
  for (int row = 1; row <= station::kSoundKinds; ++row)
    EXPECT_EQ(Sounds().Rows[static_cast<std::size_t>(row)], station::TSoundRow()) << row;
}

TEST_F(MonitorPages, FinalIniIsWrittenAtTheFirstCloseAndReadAtTheNextStart) {
  Sounds().Mode = station::TPlayMode::Counted;
  Sounds().Rows[7] = {"c:\\Звуки\\пожар.wav", "Да", "2"};
  Sounds().Rows[13] = {"c:\\Sounds\\bkk.wav", "Нет", ""};
  window->move(30, 40);
  window->resize(900, 600);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window->PrlOk = true;
  window->close();
  window.reset();
  const std::string ini = platform::FromCp1251(env.read("root/final.ini"));
  for (const char* line : {"[Form]\r\n", "\r\nLeft=30\r\n", "\r\nTop=40\r\n", "\r\nWidth=900\r\n",
                           "\r\nHeight=600\r\n", "\r\nN_RB_Checked=1\r\n", "\r\nSndGr_fwav7=c:\\Звуки\\пожар.wav\r\n",
                           "\r\nSndGr_yn7=Да\r\n", "\r\nSndGr_cnt7=2\r\n", "\r\nSndGr_fwav13=c:\\Sounds\\bkk.wav\r\n",
                           "\r\nSndGr_yn13=Нет\r\n", "\r\nSndGr_cnt13=\r\n", "\r\nSndGr_fwav1=\r\n", "\r\nWindowState=0\r\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;

  window = std::make_unique<TFQen>();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_EQ(window->pos(), QPoint(30, 40));
  EXPECT_EQ(window->size(), QSize(900, 600));
  EXPECT_EQ(window->windowState(), Qt::WindowNoState);
  EXPECT_TRUE(Zvuk().RadioButton2->isChecked());
  EXPECT_FALSE(Zvuk().RadioButton1->isChecked());
  EXPECT_EQ(Zvuk().SndGrid->ColCount(), 4);
  EXPECT_EQ(Zvuk().SndGrid->Cells(1, 7), "c:\\Звуки\\пожар.wav");
  EXPECT_EQ(Zvuk().SndGrid->Cells(3, 7), "2");
  EXPECT_EQ(Sounds().Rows[13], (station::TSoundRow{"c:\\Sounds\\bkk.wav", "Нет", ""}));

  // Closed maximised: it opens maximised, and returns to its own size.
  window->showMaximized();
  window->PrlOk = true;
  window.reset();
  EXPECT_NE(env.read("root/final.ini").find("\r\nWindowState=1\r\n"), std::string::npos);
  EXPECT_NE(env.read("root/final.ini").find("\r\nWidth=900\r\n"), std::string::npos);
  window = std::make_unique<TFQen>();
  EXPECT_EQ(window->windowState(), Qt::WindowMaximized);
}

TEST_F(MonitorPages, ThePlayCriterionOfFinalIni) {
  const struct {
    const char* number;
    bool always, counted;
    bool countRead;
    Lines listed;
  } cases[] = {
      {"0", true, false, false, {"c:\\Sounds\\fire.wav"}},
      {"1", false, true, true, {"c:\\Sounds\\fire.wav"}},
      {"2", false, false, true, {}},
      {"7", false, false, true, {}},
  };
  env.write("root/c/Sounds/fire.wav", testsupport::Sound(1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    window.reset();
    env.write("root/final.ini", std::string("[Form]\r\nN_RB_Checked=") + c.number +
                                    "\r\nSndGr_fwav7=c:\\Sounds\\fire.wav\r\nSndGr_yn7=Да\r\nSndGr_cnt7=4\r\n");
    env.write("root/final.ini", platform::ToCp1251(env.read("root/final.ini")));
    Restart();
    HoldLine();
    EXPECT_EQ(Zvuk().RadioButton1->isChecked(), c.always);
    EXPECT_EQ(Zvuk().RadioButton2->isChecked(), c.counted);
    EXPECT_EQ(Sounds().Rows[7].Count, c.countRead ? "4" : "");
    Sounds().BeginPass();
    Sounds().QueueSound(7);
    EXPECT_EQ(Sounds().SndList().Lines(), c.listed);
  }
  // In "Всё время" mode the counts are not written: the file keeps the last ones.
  Sounds().Mode = station::TPlayMode::Always;
  Sounds().Rows[7].Count = "9";
  window.reset();
  EXPECT_NE(env.read("root/final.ini").find("\r\nSndGr_cnt7=4\r\n"), std::string::npos);
  EXPECT_NE(env.read("root/final.ini").find("\r\nN_RB_Checked=0\r\n"), std::string::npos);
}

// A window opened maximised and closed so writes back the place and size it
// came with, start after start; a file that would hide the window (no size,
// a place on no screen) opens it where it can be seen, and says so.
TEST_F(MonitorPages, FinalIniKeepsTheWindowWhereItCanBeSeen) {
  const struct {
    const char* file;
    QPoint place;
    QSize size;
  } cases[] = {
      {"[Form]\r\nLeft=10\r\nTop=20\r\nWidth=700\r\nHeight=500\r\nWindowState=1\r\n", {10, 20}, {700, 500}},
      // No size: as at a first start, on the 800 x 800 offscreen screen.
      {"[Form]\r\nLeft=$7FFFFFFF\r\nTop=-5\r\nWidth=0\r\nHeight=-480\r\n", {0, 16}, {800, 768}},
      {"[Form]\r\nLeft=$7FFFFFFF\r\nTop=-5\r\nWidth=700\r\nHeight=500\r\n", {0, 0}, {700, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    window.reset();
    env.write("root/final.ini", c.file);
    for (int start = 0; start < 2; ++start) {
      Restart();
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
      window->PrlOk = true;
      window.reset();
      const platform::TIniFile ini(env.path("root/final.ini"));
      EXPECT_EQ(QPoint(ini.ReadInteger("Form", "Left", -1), ini.ReadInteger("Form", "Top", -1)), c.place) << start;
      EXPECT_EQ(QSize(ini.ReadInteger("Form", "Width", -1), ini.ReadInteger("Form", "Height", -1)), c.size) << start;
    }
  }
}

// ---- Printing -----------------------------------------------------------------------------------

TEST_F(MonitorPages, TheMessagesPrintThroughThePrintDialogInTheMemosFont) {
  Engine().AddAlarmLine("Отказ модуля Rk2h 1");
  Engine().AddAlarmLine("Пожар");
  ShowWindow();
  ShowLowerPage(window->SoobSheet);
  Soob().ComboSoob->setCurrentIndex(0);
  Soob().ShowMessages();
  const QString pdf = PrintToPdf("messages.pdf");
  QTest::mouseClick(Soob().SoobPrintButton, Qt::LeftButton);
  auto* dialog = OpenDialog<QPrintDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->accept();
  EXPECT_EQ(window->PrintLines.Lines(), Engine().ListAlarm().Lines());
  EXPECT_EQ(window->PrintFont, Soob().MemoSoob->font());
  const QString text = testsupport::PdfText(pdf);
  EXPECT_TRUE(text.contains("Отказ модуля Rk2h 1")) << text.toStdString();
  EXPECT_TRUE(text.contains("Пожар"));

  // An empty memo prints nothing.
  const QString empty = PrintToPdf("empty.pdf");
  Soob().ComboSoob->setCurrentIndex(2);
  QTest::mouseClick(Soob().SoobPrintButton, Qt::LeftButton);
  dialog = OpenDialog<QPrintDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->accept();
  EXPECT_FALSE(QFileInfo::exists(empty));
  for (QMessageBox* box : Boxes()) ADD_FAILURE() << box->text().toStdString();
}

TEST_F(MonitorPages, TheDialogsAreMadeWhenFirstUsedAndSpeakRussian) {
  StartWith("[\r\nRk2h 1\r\n]\r\n");
  // Nothing at start loads the printing or the file dialogs' plugins.
  EXPECT_TRUE(window->findChildren<QFileDialog*>().isEmpty());
  EXPECT_TRUE(window->findChildren<QPrintDialog*>().isEmpty());
  const std::unique_ptr<QTranslator> russian(platform::InstallToolkitTranslations(*qApp));
  ASSERT_NE(russian, nullptr);
  Grant(true, 0);
  ShowWindow();

  // "Обмен": the file dialog in the configuration folder.
  ShowLowerPage(window->ObmenSheet);
  QTest::mouseClick(Obmen().sbLoadFile, Qt::LeftButton);
  auto* open = OpenDialog<QFileDialog>();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->directory().absolutePath(), QString::fromStdString(env.path("root/c/Lam/Cfg")));
  EXPECT_TRUE(ButtonTexts(open).contains("Открыть")) << ButtonTexts(open).join('|').toStdString();
  EXPECT_TRUE(ButtonTexts(open).contains("Отмена"));
  open->reject();

  // "Сообщения": the print dialog, which offers printing to a file where there is no printer, and the font dialog.
  ShowLowerPage(window->SoobSheet);
  QTest::mouseClick(Soob().SoobPrintButton, Qt::LeftButton);
  auto* print = OpenDialog<QPrintDialog>();
  ASSERT_NE(print, nullptr);
  EXPECT_TRUE(ButtonTexts(print).contains("Печать")) << ButtonTexts(print).join('|').toStdString();
  EXPECT_TRUE(ButtonTexts(print).contains("Отмена"));
  QStringList printers;
  for (const QComboBox* combo : print->findChildren<QComboBox*>())
    for (int i = 0; i < combo->count(); ++i) printers << combo->itemText(i);
  EXPECT_TRUE(printers.contains("Печать в файл (PDF)")) << printers.join('|').toStdString();
  print->reject();
  QTest::mouseClick(Soob().SoobFontButton, Qt::LeftButton);
  auto* font = OpenDialog<QFontDialog>();
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(ButtonTexts(font).contains("Отмена")) << ButtonTexts(font).join('|').toStdString();
  font->reject();

  // A print without a dialog, on a machine without a printer, says so.
  window->Printer().setPrinterName(QString());
  window->Printer().setOutputFileName(QString());
  QTest::mouseClick(window->RpPageBuilt().GrdPrtButton, Qt::LeftButton);
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_EQ(Boxes()[0]->text(), "Принтер недоступен: нет принтера");
}

TEST_F(MonitorPages, TheGridPrintsTheSlotShownWithoutADialog) {
  Engine().SetCstSum(0, 17);
  TRepSlot& slot = Engine().D.Ring(3)[0];
  slot.Time = platform::EncodeDateTime(2026, 12, 14, 8, 0, 0);
  slot.Line[0].Value[0] = 21.5;
  slot.Line[0].Value[10] = 28800;
  ShowWindow();
  window->RpPageBuilt().RazdGridUpDown->setValue(3);
  const QString pdf = PrintToPdf("grid.pdf");
  QTest::mouseClick(window->RpPageBuilt().GrdPrtButton, Qt::LeftButton);
  EXPECT_EQ(window->PrintLines[0], "ЩЕН№17|<Параметр>=<Значение>");
  EXPECT_EQ(window->PrintLines[1], "1 | Сменные  Стр. 0");
  const QString text = testsupport::PdfText(pdf);
  for (const char* line : {"ЩЕН№17|<Параметр>=<Значение>", "1 | Сменные Стр. 0", "2 |Дата=14.12.2026",
                           "3 |Время=08:00:00", "4 |t,°C=21,500", "14|Вр.раб.,ч=8,000"})
    EXPECT_TRUE(text.simplified().contains(QString(line).simplified())) << line << "\n" << text.toStdString();
}

TEST_F(MonitorPages, TheTrendChartPrintsAsAJobOfItsTitle) {
  ShowWindow();
  window->PageControl1->setCurrentWidget(window->TabSheet2);
  window->RPPageControl2->setCurrentWidget(window->TrendSheet);
  QApplication::processEvents();  // the page is laid out, as before any click on it
  const QString pdf = PrintToPdf("chart.pdf");
  QTest::mouseClick(window->TrendBuilt().TrdPrintButton, Qt::LeftButton);
  EXPECT_EQ(testsupport::PdfInfo(pdf, "Title"), "Температура, °С");
  EXPECT_TRUE(testsupport::PdfText(pdf).contains("Температура, °С"));
  EXPECT_TRUE(Boxes().empty());
  // A job that cannot start is said.
  PrintToPdf("no/such/folder/chart.pdf");
  QTest::mouseClick(window->TrendBuilt().TrdPrintButton, Qt::LeftButton);
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_TRUE(Boxes()[0]->text().startsWith("Ошибка записи в файл: "));
}

// What Qt would write on standard error, while a test runs.
class ConsoleLines {
 public:
  ConsoleLines() {
    Lines().clear();
    previous_ = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& line) { Lines() << line; });
  }
  ~ConsoleLines() { qInstallMessageHandler(previous_); }
  static QStringList& Lines() {
    static QStringList lines;
    return lines;
  }

 private:
  QtMessageHandler previous_;
};

// Each "Печать" that cannot start says why in a message, and the printing
// says nothing on the console.
TEST_F(MonitorPages, APrintThatCannotStartIsSaidOnceAndNotOnTheConsole) {
  ShowWindow();
  ClickTabOf(window->PageControl1, window->TabSheet2);
  ClickTabOf(window->RPPageControl1, window->NakopSheet);
  ClickTabOf(window->RPPageControl2, window->TrendSheet);
  const struct {
    const char* name;
    const char* pdf;  // none: the machine's printer, which it has none of
    QPushButton* button;
    const char* said;
  } cases[] = {
      {"the grid, no printer", nullptr, window->RpPage->GrdPrtButton, "Принтер недоступен: нет принтера"},
      {"the trend, no printer", nullptr, window->Trend->TrdPrintButton, "Принтер недоступен: нет принтера"},
      {"the grid, a file in no folder", "no/such/folder/grid.pdf", window->RpPage->GrdPrtButton,
       "Ошибка записи в файл: "},
      {"the trend, a file in no folder", "no/such/folder/chart.pdf", window->Trend->TrdPrintButton,
       "Ошибка записи в файл: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->Printer().setOutputFormat(QPrinter::NativeFormat);
    if (c.pdf != nullptr) PrintToPdf(c.pdf);
    // A machine with a printer would print: nothing to see there.
    if (c.pdf == nullptr && !QPrinterInfo::availablePrinterNames().isEmpty()) continue;
    for (QMessageBox* box : Boxes()) delete box;
    const ConsoleLines console;
    QTest::mouseClick(c.button, Qt::LeftButton);
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_TRUE(Boxes()[0]->text().startsWith(c.said)) << Boxes()[0]->text().toStdString();
    // (The offscreen platform's own notes about the message box aside.)
    EXPECT_TRUE(ConsoleLines::Lines().filter("QPainter").isEmpty()) << ConsoleLines::Lines().join('\n').toStdString();
  }
}

// ---- Scaling ------------------------------------------------------------------------------------

struct Look {
  QString name;
  QRect geometry;
  int points;
  bool operator==(const Look&) const = default;
};

void PrintTo(const Look& l, std::ostream* os) {
  *os << l.name.toStdString() << " (" << l.geometry.x() << "," << l.geometry.y() << " " << l.geometry.width() << "x"
      << l.geometry.height() << " " << l.points << "pt)";
}

std::vector<Look> LookOf(QWidget* window) {
  QApplication::processEvents();
  std::vector<Look> looks;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->isVisibleTo(window))
      looks.push_back({QString(w->metaObject()->className()), w->geometry(), w->font().pointSize()});
  return looks;
}

TEST_F(MonitorPages, AWindowResizedTwiceLooksAsOneResizedOnce) {
  ShowWindow({1000, 600});
  window->resize(1700, 950);
  QApplication::processEvents();
  window->resize(1366, 768);
  const std::vector<Look> twice = LookOf(window.get());
  EXPECT_TRUE(window->PageControl1->isVisible());
  Restart();
  HoldLine();
  ShowWindow({1366, 768});
  EXPECT_EQ(LookOf(window.get()), twice);
  // The fonts follow the smaller ratio to the size the form is laid out
  // for, down to 8 points.
  EXPECT_EQ(window->ParolButton->font().pointSize(), 9);
  window->resize(1230, 700);
  EXPECT_EQ(window->ParolButton->font().pointSize(), 8);  // 9 x 0.9, to 8
  window->resize(683, 500);
  EXPECT_EQ(window->ParolButton->font().pointSize(), 8);  // 9 x 0.5 would be 4
  window->resize(2732, 1536);
  EXPECT_EQ(window->ParolButton->font().pointSize(), 18);
}

// ---- Screenshots ----------------------------------------------------------------------------------

TEST_F(MonitorPages, Screenshots) {
  StartWith("[\r\nRk2h 1\r\nQ1=1 F\r\nQ2=2 F\r\n]\r\n[\r\nRs2a 2\r\nK1=1 D\r\n]\r\n",
            "c:\\Fel\\Trend\\\r\nc:\\Fel\\BD\\\r\nc:\\Fel\\Arhiv\\\r\nc:\\Fel\\Qen\\\r\n");
  Engine().AddAlarmLine("Отказ модуля Rk2h 1");
  Engine().AddIzmenLine("Макс. расход ТПР 1:  500.   600.   Код: 1");
  {
    TFelLam& lam = *window->FelLam1;
    std::lock_guard<std::recursive_mutex> lock(lam.Lock);
    lam.PriemFromLam.SetText("14.12.2026 10:00:01 Rk2h 1 0 $0000A1B2 $00000000 1234.5\r\n");
    lam.SendToClient.SetText("14.12.2026 10:00:01\r\nQ1=1234,5\r\nQ2=err\r\n");
  }
  window->FelLam1->OnRefreshData(window->FelLam1, 0);
  Sounds().Rows[1] = {"c:\\Звуки\\внимание.wav", "Да", "3"};
  Sounds().Rows[7] = {"c:\\Звуки\\пожар.wav", "Да", "2"};
  Sounds().Rows[10] = {"c:\\Звуки\\связь.wav", "Нет", ""};
  Zvuk().SoundGridSetUp();
  Grant(true, 1);
  ShowWindow();
  const struct {
    QWidget* sheet;
    const char* file;
  } pages[] = {{window->SoobSheet, "messages-page-1366x768.png"},
               {window->ObmenSheet, "exchange-page-1366x768.png"},
               {window->DopSheet, "paths-page-1366x768.png"},
               {window->ZvukSheet, "sounds-page-1366x768.png"}};
  for (const auto& p : pages) {
    ShowLowerPage(p.sheet);
    SaveShot(window.get(), p.file);
  }
  ShowLowerPage(window->ObmenSheet);
  Obmen().Tabs->setCurrentIndex(1);
  SaveShot(window.get(), "exchange-settings-1366x768.png");
  ShowLowerPage(window->ZvukSheet);
  Click(Zvuk().RadioButton2);
  QApplication::processEvents();  // the grid lays out its new column
  SaveShot(window.get(), "sounds-count-1366x768.png");
  window->resize(800, 600);
  QApplication::processEvents();
  SaveShot(window.get(), "sounds-count-800x600.png");
}

}  // namespace
