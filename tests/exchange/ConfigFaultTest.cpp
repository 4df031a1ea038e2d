// A configuration fault ends the program with exit code 1, in a child
// process: the line is stopped first (worker ended, modules freed, links
// closed), then the owner's hook saves, then the process ends. Faults come
// from the worker thread (a module that fails its test in a cycle) and from
// the GUI thread (the loaders while the line opens).
#include <string_view>

#include "modules/drivers/tpRp8a.h"
#include "modules/link/CfgFile.h"
#include "tests/exchange/LineFixture.h"

namespace {

class ConfigFault : public LineFixture {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LineFixture::SetUp();
    Attach("Rp8a", 2);
    WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5"});
    prbr->OnConfigFault = [](QObject*) {
      const bool stopped = prbr32::PriborOpen == 0 && tpRp8a.Count == 0 && tp9171::Links[1] == nullptr;
      std::fprintf(stderr, stopped ? "owner saved with the line stopped\n" : "owner saved with the line running\n");
    };
  }

  // Opens the line, lets `breakModule` act on module 1 while the worker is
  // parked, then runs cycles until the program ends.
  void RunBroken(const std::function<void(TtpRxxx&)>& breakModule) {
    Open(60000);
    prbr->SuspendWorker();
    breakModule(*tpRp8a.Modules[1]);
    prbr->ResumeWorker();
    prbr->SetPauze(false);
    prbr->TimerTick();
    wait.Until([] { return false; });
  }
};

}  // namespace

TEST_F(ConfigFault, ModuleOutsideItsBoardOrChannelInACycle) {
  const struct {
    int32_t board, channel;
    const char* message;
  } cases[] = {
      {5, 1, "Rp8a module 1: board 5 outside 1..4"},
      {0, 1, "Rp8a module 1: board 0 outside 1..4"},
      {1, 5, "Rp8a module 1: channel 5 outside 1..4"},
      {1, 0, "Rp8a module 1: channel 0 outside 1..4"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(RunBroken([&](TtpRxxx& m) { TPlacementProbe::Place(m, c.board, c.channel, 2); }),
                testing::ExitedWithCode(1), std::string(c.message) + "\nowner saved with the line stopped")
        << c.message;
  }
}

TEST_F(ConfigFault, LoadersWhileOpening) {
  const struct {
    const char* file;
    std::string text;
    const char* message;
  } cases[] = {
      {"tp9171.cfg", "$300 5 10994000 4800", "Не верный номер платы 5"},
      {"tpRp8a.cfg", "Rp8a 1 1 23 2 2500 62,5 62.5 62.5", "62,5"},
      // Fields separated by tabs ran into the model word.
      {"tpRp8a.cfg", "Rp8a\t1\t1\t23\t2\t2500\t62.5\t62.5\t62.5",
       "tpRp8a.cfg, строка 1: поля разделены табуляцией, ожидаются пробелы: модель, Номер, COM, Link, Адрес и далее"},
      // A file filled by mistake is not read, line or model.
      {"tpRp8a.cfg", "Rp8a 1 1 23 2 2500 62.5 62.5 62.5\r\n;" + std::string(TCfgFile::kMaxBytes, 'x'),
       "tpRp8a.cfg: файл больше 1 МБ, не прочитан"},
      {"tpCom.cfg", "1 4800\r\n;" + std::string(TCfgFile::kMaxBytes, 'x'), "tpCom.cfg: файл больше 1 МБ, не прочитан"},
  };
  for (const auto& c : cases) {
    WriteCfg(c.file, {c.text});
    EXPECT_EXIT(prbr->SetOpenPribor(true), testing::ExitedWithCode(1),
                std::string(c.message) + ".*\nowner saved with the line stopped")
        << c.file;
    std::remove(env.path(std::string("cfg/") + c.file).c_str());
    WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5"});
    WriteCfg("tpCom.cfg", {"1 4800"});
  }
}

// A module address outside 1..14 is a configuration fault of its line, in
// the file of every model: the driver would keep the address it had, and
// the module there would answer in this module's name. The opening ends
// the program; a re-initialisation that meets such a line fails.
TEST_F(ConfigFault, ModuleAddressOutsideItsRange) {
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5", "Rp8a 3 1 23 15 2500 62.5 62.5 62.5"});
  EXPECT_EXIT(prbr->SetOpenPribor(true), testing::ExitedWithCode(1),
              "tpRp8a.cfg, строка 2: Не верный адрес модуля 15 \\(допустимы 1..14\\)\nowner saved with the line stopped");

  std::vector<std::string> faults;
  SetConfigFaultHandler([&](const std::string& message) { faults.push_back(message); });
  for (const prbr32::TModelEntry& model : prbr32::ModelTable()) {
    const std::string code = model.Code;
    // The models whose lines have no Link column.
    const bool linkColumn = std::string_view("Rp2u Rp2j Rp3a Rp3h Rp6h Rw9m Rw9n").find(code) == std::string::npos;
    const std::string link = linkColumn ? "23 " : "";
    for (const int address : {0, 15, 21}) {
      SCOPED_TRACE(code + " " + std::to_string(address));
      faults.clear();
      WriteCfg("tp" + code + ".cfg", {";" + code, code + " 1 1 " + link + std::to_string(address)});
      EXPECT_EQ(model.Unit->LoadCfg(), -1);
      EXPECT_EQ(model.Unit->GetCount(), 0);
      EXPECT_EQ(faults, std::vector<std::string>{"cfg\\tp" + code + ".cfg, строка 2: Не верный адрес модуля " +
                                                 std::to_string(address) + " (допустимы 1..14)"});
    }
    std::remove(env.path("cfg/tp" + code + ".cfg").c_str());
  }

  faults.clear();
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5"});
  ASSERT_EQ(tpRp8a.LoadCfg(), 0);
  ASSERT_TRUE(faults.empty());
  WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 15 2500 62.5 62.5 62.5"});
  EXPECT_EQ(tpRp8a.ReInit(1), -1);
  EXPECT_EQ(faults.size(), 1u);
  EXPECT_EQ(tpRp8a.Modules[1]->GetAddress(), 2) << "the module as its last good line placed it";
}
