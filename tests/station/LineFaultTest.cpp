// A faulty configuration line met while the station runs: the operator's
// "Обновить настройку модуля" is refused, and the station goes on. The
// window, its engine and the module line are the program's own, with its
// own handler of configuration faults; the module answers on the emulator.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "exchange/prbr32.h"
#include "modules/drivers/tpRp2a.h"
#include "station/pages/DopPage.h"
#include "tests/station/WindowFixture.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TemperatureModule.h"

namespace {

class LineFault : public WindowFixture {
 protected:
  static constexpr const char* kCfg = "root/c/Fel/Lam/CfgQen/";

  // Runs the event loop until `done`, at most a test's wait.
  template <class Condition>
  static bool Await(Condition done) {
    for (QDeadlineTimer limit(testsupport::kWait.count()); !done();) {
      if (limit.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  // Some line of the list holds the text.
  static bool Holds(const platform::TStringList& list, const std::string& text) {
    const auto& lines = list.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
  }
};

TEST_F(LineFault, AFaultyLineRefusesTheReInitialisationAndTheStationGoesOn) {
  testsupport::ModuleEmulator com1;
  com1.Attach(1, testsupport::TemperatureModule::Make("Rp2a"));
  ::setenv("QEN_COM1", com1.Device().c_str(), 1);
  env.write(std::string(kCfg) + "tpCom.cfg", "1 4800\r\n");
  env.write(std::string(kCfg) + "tpRp2a.cfg", "Rp2a 1 1 23 1 100.0 4\r\n");
  env.write(std::string(kCfg) + "tpSistem.cfg", "[\r\nRp2a 1\r\n]\r\n");
  Restart();
  ASSERT_TRUE(window->FelLam1->OpenPribor());
  ASSERT_EQ(tpRp2a.Count, 1);
  ASSERT_TRUE(tpRp2a.Modules[1]->GetOnLine());

  // One typo, one click.
  env.write(std::string(kCfg) + "tpRp2a.cfg", "Rp2a 1 1 23 15 100.0 4\r\n");
  window->PageControl1->setCurrentWidget(window->TabSheet2);
  window->RPPageControl2->setCurrentWidget(window->DopSheet);
  station::DopPage& dop = window->DopBuilt();
  Grant(true, 1);  // the line's own level re-initialises
  dop.ComboActKind->setCurrentIndex(1);
  dop.ComboModType->setCurrentIndex(0);
  ASSERT_EQ(dop.ComboModType->currentText(), "Rp2a 1");
  QTest::mouseClick(dop.ActButton, Qt::LeftButton);
  ASSERT_TRUE(Await([&] { return window->FelLam1->ReInit() == "Err"; }));

  const std::string reason =
      "Настройка модуля Rp2a 1 не обновлена: c:\\Fel\\Lam\\CfgQen\\tpRp2a.cfg, строка 1: "
      "Не верный адрес модуля 15 (допустимы 1..14)";
  EXPECT_TRUE(Await([&] { return Holds(Engine().ListAlarm(), reason); })) << "the alarm list names it";
  {
    std::lock_guard<std::recursive_mutex> lock(window->FelLam1->Lock);
    EXPECT_TRUE(Holds(window->FelLam1->SendToLam, reason)) << "the exchange log names it";
  }
  EXPECT_EQ(tpRp2a.Modules[1]->GetAddress(), 1) << "the module keeps its settings";
  EXPECT_TRUE(window->FelLam1->OpenPribor());
  EXPECT_EQ(prbr32::PriborOpen, 1) << "the line goes on";

  // Mended, the same click takes the line.
  env.write(std::string(kCfg) + "tpRp2a.cfg", "Rp2a 1 1 23 1 100.0 4\r\n");
  QTest::mouseClick(dop.ActButton, Qt::LeftButton);
  EXPECT_TRUE(Await([&] { return window->FelLam1->ReInit() == "Ok"; }));
}

}  // namespace
