// The module FLASH and adapter service through the front end's words: the
// replies to bad arguments, without a channel and without the site's
// settings; and the cells of a module on the emulator read and written over
// a serial port, over a board line and over the polling's own link while the
// line runs.
#include <sys/stat.h>

#include <QCoreApplication>

#include "exchange/FelLam.h"
#include "exchange/FlashCells.h"
#include "exchange/FlashSettings.h"
#include "modules/drivers/ModelUnit.h"
#include "platform/Numbers.h"
#include "tests/exchange/LineFixture.h"
#include "tests/support/BoardSimulator.h"
#include "tests/support/FlashModule.h"
#include "tests/support/TemperatureModule.h"

using testsupport::FlashModule;

namespace {

struct CommandCase {
  const char* command;
  const char* reply;
};

const std::vector<std::string> kSite = {
    "; the test site",  "TextMasks=$A5 $5A $3C", "DividerMasks=$C3 $96 $69", "PassportCode=1234-567",
    "SerialCode=12.34.56", "LinePrefix=ABC",     "DesignationPrefix=ЛАМ-",   "Model=71911 4",
};

class FlashService : public ModuleLineTest {
 protected:
  void SetUp() override {
    platform::SetSystemDecimalSeparator(',');
    ModuleLineTest::SetUp();
    lam = std::make_unique<TFelLam>();
    lam->SetServiceClock([this] { return now; });
    ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
  }

  void TearDown() override {
    lam.reset();
    ModuleLineTest::TearDown();
    tp9171::SetPortAccess(nullptr);
  }

  void Settings(mode_t mode = 0600) {
    WriteCfg(flash::kSettingsFile, kSite);
    ::chmod(env.path(std::string("cfg/") + flash::kSettingsFile).c_str(), mode);
  }

  // A module with FLASH cells at `address` of the serial port's emulator.
  std::shared_ptr<FlashModule> Module(int address) {
    auto module = std::make_shared<FlashModule>(testsupport::TemperatureModule::Make("Rp2a"));
    emu.Attach(address, module);
    return module;
  }

  void ExpectReplies(const std::vector<CommandCase>& cases, bool set) {
    for (const CommandCase& c : cases)
      EXPECT_EQ(set ? lam->ExecSet(c.command) : lam->ExecGet(c.command), c.reply) << c.command;
  }

  // The exchange log without the times.
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::lock_guard<std::recursive_mutex> lock(lam->Lock);
    for (const std::string& line : lam->SendToLam.Lines()) lines.push_back(line.substr(0, line.rfind("   ")));
    return lines;
  }

  // The three copies of a value as stored, each unmasked with its mask.
  static std::vector<std::string> Copies(const FlashModule& m, const flash::TCopyCells& cells, int length,
                                         const flash::TMasks& masks) {
    std::vector<std::string> copies;
    for (size_t c = 0; c < cells.size(); ++c) {
      std::string bytes = m.Cells(cells[c], length);
      for (char& b : bytes) b = static_cast<char>(b ^ masks[c]);
      copies.push_back(bytes);
    }
    return copies;
  }

  // A module with FLASH cells at address 2 of the serial port, polled by
  // the line, open and running at its shortest period; `cycles` counts its
  // data cycles.
  void PolledModule() {
    emu.Attach(2, std::make_shared<FlashModule>(testsupport::AnalogModule::Make("Rp6a")));
    WriteCfg("tpRp6a.cfg", {"Rp6a 1 1 23 2 2500"});
    lam->OnAllDataFromLam = [this](QObject*) {
      ++cycles;
      wait.Poke();
    };
    ExpectReplies({{"SetMinTime 171", "171"}, {"CmdOpenPribor 1", "1"}, {"CmdPauze 0", "0"}}, true);
    ASSERT_TRUE(wait.Until([&] { return cycles >= 1; }));
  }

  std::unique_ptr<TFelLam> lam;
  TAccessThrottle::Clock::time_point now{};
  size_t cycles = 0;
};

const flash::TMasks kTextMasks{0xA5, 0x5A, 0x3C};
const flash::TMasks kDividerMasks{0xC3, 0x96, 0x69};
const flash::TMasks kPlain{0, 0, 0};

}  // namespace

// Bad arguments answer "-1"; a write with no channel open answers "0" and
// says why; without the settings file the codes are refused and so is every
// write, and the designations are unknown. Reads without a channel are
// unreadable.
TEST_F(FlashService, RepliesWithoutChannelOrSettings) {
  ExpectReplies(
      {
          {"FLASH_Set_NumModul 15", "-1"},
          {"FLASH_Set_NumModul 0", "-1"},
          {"FLASH_Set_NumModul x", "-1"},
          {"FLASH_Set_NumModul 3", "0"},
          {"FLASH_Set_Baud 1000", "-1"},
          {"FLASH_Set_Baud 20000", "-1"},
          {"FLASH_Set_Baud 9600", "0"},
          {"FLASH_Set_SrNum x", "-1"},
          {"FLASH_Set_SrNum -1", "0"},
          {"FLASH_Set_SrNum 1000000", "0"},
          {"FLASH_Set_SrNum 999999", "0"},
          {"FLASH_Set_Delit_1 0", "-1"},
          {"flash_set_delit_2 x", "-1"},
          {"FLASH_Set_Delit_1 2,5", "0"},
          {"FLASH_Set_R1sunt -1", "-1"},
          {"FLASH_Set_REtalon", "-1"},
          {"FLASH_Set_GOST 4", "0"},
          {"FLASH_Set_Resonator 10994000", "0"},
          {"FLASH_CheckKeyPaspor 1234-567", "0"},
          {"FLASH_CheckKeySerNum 12.34.56", "0"},
          {"Adapter_Reset", "1"},
          {"Adapter_CloseCnl", "1"},
          {"Adapter_OpenCnl", "0"},
          {"Adapter_OpenCnl 768 10994000 9600 37 1", "0"},
      },
      true);
  ExpectReplies(
      {
          {"FLASH_Get_NumModul", "-1"},
          {"FLASH_Get_Baud", "-1"},
          {"FLASH_Get_SrNum", "-1"},
          {"FLASH_Get_Delit_1", "-0,5"},
          {"FLASH_Get_Delit_2", "-0,5"},
          {"FLASH_Get_Resonator", "-1"},
          {"FLASH_Get_GOST", "-1"},
          {"FLASH_GetError", "FLASH: обмен невозможен: канал сервиса не открыт"},
          {"Adapter_NameModul", ""},
          {"GetTyp 71911v01", "-1"},
          {"GetRem 71911v01", ""},
          {"Adapter_OboznModul 71911v01", "?"},
          {"Adapter_VerModul 71911v01", "?"},
          {"GetStrGOST 4", "Платина_(W=1,3850)"},
          {"GetStrGOST Платина_(W=1,3850)", "Платина_(W=1,3850)"},
          {"GetStrGOST Платина_(W=1.3850)", "Платина_(W=1,3850)"},
          {"GetStrGOST Платина _(W= 1,38 50)", "Платина_(W=1,3850)"},
          {"GetStrGOST  6 ", "Медь_(R0=53_Ом)"},
          {"GetStrGOST 7", "?"},
          {"GetStrGOST", "?"},
          {"Adapter_StatusCnl", "-1"},
          {"Adapter_StatusCnl 0 5", "-1"},
          {"Adapter_StatusCnl 768 15", "-1"},
          {"Adapter_StatusCnl 768 0", "-1"},
      },
      false);
  EXPECT_FALSE(lam->Pauze()) << "the openings that failed left the line as the closing did";
  EXPECT_EQ(lam->ExecGet("Adapter_StatusCnl 768 15"), "-1");
  EXPECT_FALSE(lam->Pauze()) << "a refused status query leaves the line";
  EXPECT_EQ(lam->ExecGet("Adapter_StatusCnl $10300 5"), "4") << "no board answers at $300";
  EXPECT_TRUE(lam->Pauze());

  const std::string noChannel = "FLASH: запись невозможна: канал сервиса не открыт";
  const std::string noSettings = "Настройки FLASH не заданы: cfg\\tpFlash.cfg";
  const std::string serial = "FLASH: заводской номер ";
  const std::string serialRange = " не записывается: допустимы 0..999999";
  // The log keeps its last ten lines.
  EXPECT_EQ(Log(), std::vector<std::string>({serial + "-1" + serialRange,
                                             serial + "1000000" + serialRange, noChannel, noChannel, noChannel,
                                             noChannel, noSettings, noSettings,
                                             "Канал сервиса не открыт: линия -1 вне 1..36",
                                             "Канал сервиса не открыт: линия 37 вне 1..36"}));

  // Settings others can read are refused; the owner's own are taken.
  Settings(0644);
  EXPECT_EQ(lam->ExecSet("FLASH_CheckKeyPaspor 1234-567"), "0");
  EXPECT_EQ(Log().back(), "Настройки FLASH не приняты: файл доступен другим пользователям: cfg\\tpFlash.cfg");
  Settings();
  ExpectReplies(
      {
          {"GetTyp 71911v01", "4"},
          {"GetRem 71911v01", "ТСП 50П  (W=1.3910) + 2-й канал 5 мА"},
          {"Adapter_OboznModul 71911v01", "ЛАМ-719.11v"},
          {"Adapter_VerModul 71911v01", "01"},
          {"GetTyp ABC", "-1"},
          {"GetRem ABC", ""},
      },
      false);
  EXPECT_EQ(lam->ExecSet("FLASH_CheckKeyPaspor 1234-567"), "1");
  EXPECT_TRUE(lam->PassportUnlocked());
  EXPECT_EQ(lam->ExecSet("FLASH_Set_R1sunt 10"), "0") << "no channel";
  EXPECT_EQ(lam->ExecSet("Adapter_CloseCnl"), "1");
  EXPECT_FALSE(lam->PassportUnlocked()) << "closing locks the writes";
}

// Every value written over a serial port lands in its three copies, masked
// with the site's masks, and reads back; the passport and the serial number
// only after their codes, one kind at a time; guesses are slowed down and
// logged without the code tried.
TEST_F(FlashService, RoundTripOverASerialPort) {
  Settings();
  auto module = Module(5);
  ExpectReplies(
      {
          {"Adapter_OpenCnl 768 10994000 9600 1 5", "1"},
          {"FLASH_Set_NumModul 3", "3"},
          {"FLASH_Set_Baud 19200", "19200"},
          {"FLASH_Set_Baud 5000", "0"},
          {"FLASH_Set_R1sunt 10", "0"},
          {"FLASH_Set_SrNum 123456", "0"},
          {"FLASH_Set_Delit_1 5", "1"},
          {"FLASH_Set_Delit_2 3,14159", "1"},
          {"FLASH_Set_Delit_2 200000", "0"},
      },
      true);
  ExpectReplies(
      {
          {"Adapter_NameModul", "Rp2a"},
          {"FLASH_Get_NumModul", "3"},
          {"FLASH_Get_Baud", "19200"},
          {"FLASH_Get_Delit_1", "5"},
          {"FLASH_Get_Delit_2", "3,1414000988"},
          {"FLASH_Get_R1sunt", "-1"},  // erased cells
      },
      false);
  EXPECT_EQ(Copies(*module, flash::Copies(flash::AddressCell), 1, kPlain), std::vector<std::string>(3, "\x03"));
  EXPECT_EQ(Copies(*module, flash::Copies([](int c) { return flash::DividerCell(2, c); }), 4, kDividerMasks),
            std::vector<std::string>(3, std::string("\x00\x01\x57\x07", 4)));

  // A wrong code: refused, and the next check waits a second, whatever the code.
  EXPECT_EQ(lam->ExecSet("FLASH_CheckKeyPaspor 1234-568"), "0");
  EXPECT_EQ(Log().back(),
            "FLASH: неверный код доступа записи паспорта, неудачных попыток подряд: 1, следующая проверка через 1 с");
  EXPECT_EQ(lam->ExecSet("FLASH_CheckKeyPaspor 1234-567"), "0");
  EXPECT_EQ(Log().back(),
            "FLASH: проверка кода записи паспорта отклонена: после неудачных попыток повторите через 1 с");
  now += std::chrono::seconds(1);
  EXPECT_EQ(lam->ExecSet("FLASH_CheckKeyPaspor 1234-567"), "1");
  for (const std::string& line : Log()) EXPECT_EQ(line.find("1234-56"), std::string::npos) << line;

  ExpectReplies(
      {
          {"FLASH_Set_Resonator 10994000", "1"},
          {"FLASH_Set_R1sunt 0,1", "1"},
          {"FLASH_Set_GOST 4", "1"},
          {"FLASH_Set_SrNum 123456", "0"},
          {"FLASH_CheckKeySerNum 12.34.56", "1"},
          {"FLASH_Set_SrNum 123456", "1"},
          {"FLASH_Set_Uref 2500", "0"},
      },
      true);
  ExpectReplies(
      {
          {"FLASH_Get_Resonator", "10994000"},
          {"FLASH_Get_R1sunt", "0,10000000149"},
          {"FLASH_Get_GOST", "4"},
          {"FLASH_Get_Uref", "-1"},
          {"FLASH_Get_SrNum", "123456"},
      },
      false);
  EXPECT_EQ(Copies(*module, flash::Copies([](int c) { return flash::PassportCell(1, c); }), 10, kTextMasks),
            std::vector<std::string>(3, "  10994000"));
  EXPECT_EQ(Copies(*module, flash::Copies([](int c) { return flash::PassportCell(2, c); }), 10, kTextMasks),
            std::vector<std::string>(3, "0,10000000"));
  EXPECT_EQ(Copies(*module, flash::Copies(flash::SerialCell), 6, kTextMasks), std::vector<std::string>(3, "123456"));

  // One copy changed on the module: unreadable.
  module->SetCells(flash::PassportCell(1, 1), std::string(1, '\x55'));
  EXPECT_EQ(lam->ExecGet("FLASH_Get_Resonator"), "-1");
  // A wrong serial code after the passport one locks both.
  EXPECT_EQ(lam->ExecSet("FLASH_CheckKeyPaspor 1234-567"), "1");
  EXPECT_EQ(lam->ExecSet("FLASH_CheckKeySerNum 00.00.00"), "0");
  EXPECT_FALSE(lam->SerialUnlocked());
  EXPECT_FALSE(lam->PassportUnlocked());
  EXPECT_EQ(lam->ExecSet("FLASH_Set_R1sunt 1"), "0");
  // A module whose cells do not answer.
  module->SilenceReads();
  EXPECT_EQ(lam->ExecGet("FLASH_Get_NumModul"), "-1");
  EXPECT_EQ(lam->ExecGet("FLASH_GetError"), "FLASH: модуль не ответил на чтение ячейки 0");
  EXPECT_EQ(lam->ExecGet("FLASH_Get_Delit_1"), "-0,5");
  EXPECT_EQ(lam->ExecSet("Adapter_CloseCnl"), "1");
  EXPECT_FALSE(tp9171::AdapterLink);
  EXPECT_EQ(lam->ExecGet("FLASH_Get_Baud"), "-1");
}

// A board line that the polling does not hold gets the stand-alone link on
// its channel of the board at the port given; a divider of 65535.9999 is
// 65536 in single precision, kept as the half 32768. A failed opening leaves
// its reason for "FLASH_GetError".
TEST_F(FlashService, OverABoardLine) {
  Settings();
  auto sim = std::make_shared<testsupport::BoardSimulator>();
  tp9171::SetPortAccess(sim);
  testsupport::SimulatedBoard& board = sim->AddBoard(0x300, testsupport::BoardGeneration::Newer);
  testsupport::ModuleEmulator channel2(board.Channel(1).DeviceEnd());
  auto module = std::make_shared<FlashModule>(testsupport::TemperatureModule::Make("Rp2a"));
  channel2.Attach(7, module);
  ExpectReplies({{"Adapter_StatusCnl 768 6", "0"}}, false);
  // An external-board line the polling does not hold: the stand-alone link
  // would be a board channel above 16, whose rate the board refuses.
  EXPECT_EQ(lam->ExecSet("Adapter_OpenCnl 768 10994000 9600 21 7"), "0");
  EXPECT_EQ(lam->ExecGet("FLASH_GetError"), "плата не настраивается");
  ExpectReplies(
      {
          {"Adapter_OpenCnl 768 10994000 9600 6 7", "1"},
          {"FLASH_Set_Delit_1 65535,9999", "1"},
          {"FLASH_Set_NumModul 14", "14"},
      },
      true);
  ExpectReplies({{"Adapter_StatusCnl 768 6", "3"}, {"FLASH_Get_Delit_1", "65536"}, {"FLASH_Get_NumModul", "14"}},
                false);
  EXPECT_EQ(Copies(*module, flash::Copies([](int c) { return flash::DividerCell(1, c); }), 4, kDividerMasks),
            std::vector<std::string>(3, std::string("\x80\x00\x00\x00", 4)));
  EXPECT_EQ(board.ControllerCommands(1).back(), std::string("\xAB\x03\xFD\x0A", 4)) << "9600 baud on channel 2";
  EXPECT_EQ(lam->ExecGet("Adapter_StatusCnl 776 6"), "-1") << "a channel open on another port";
  EXPECT_EQ(lam->ExecSet("Adapter_CloseCnl"), "1");
}

// A line the polling holds is served through the polling link while the
// worker is parked and the line paused; resumed, the worker has the link to
// itself again and the service refuses; closed, the line runs on.
TEST_F(FlashService, OverThePollingLink) {
  Settings();
  PolledModule();

  ExpectReplies({{"Adapter_OpenCnl 768 10994000 4800 1 2", "1"}, {"FLASH_Set_NumModul 9", "9"}}, true);
  EXPECT_TRUE(lam->WorkerParked());
  EXPECT_TRUE(lam->Pauze());
  EXPECT_EQ(lam->ExecGet("FLASH_Get_NumModul"), "9");
  EXPECT_EQ(lam->ExecSet("Adapter_Pusk"), "1");
  QCoreApplication::sendPostedEvents(lam.get());  // the resumption runs at the next turn
  EXPECT_EQ(lam->ExecGet("FLASH_Get_NumModul"), "-1") << "the worker has the link";
  EXPECT_EQ(lam->ExecSet("FLASH_Set_NumModul 8"), "0");
  EXPECT_EQ(Log().back(), "FLASH: запись невозможна: канал сервиса занят опросом модулей");
  EXPECT_EQ(lam->ExecSet("Adapter_Stop"), "1");
  QCoreApplication::sendPostedEvents(lam.get());
  EXPECT_EQ(lam->ExecGet("FLASH_Get_NumModul"), "9");
  EXPECT_EQ(lam->ExecSet("Adapter_CloseCnl"), "1");
  EXPECT_FALSE(lam->Pauze());
  EXPECT_EQ(tp9171::Links[1]->Link, 23) << "the polling's own route";

  const size_t before = cycles;
  ASSERT_TRUE(wait.Until([&] { return cycles > before; })) << "the line runs on";
  EXPECT_EQ(lam->ExecGet("GetStrFromLam").find("Err"), std::string::npos) << lam->ExecGet("GetStrFromLam");
}

// The service holds the polling off its links once, however often its
// channel is opened: one closing after any openings lets the cycles come
// again, and an opening that opens nothing holds nothing, leaving the line
// paused or running as it was.
TEST_F(FlashService, OpeningsHoldThePollingOnce) {
  PolledModule();
  const auto cyclesGoOn = [&] {
    const size_t before = cycles;
    return wait.Until([&] { return cycles > before + 1; });
  };

  const struct {
    std::vector<CommandCase> openings;
  } cases[] = {
      {{{"Adapter_OpenCnl 768 10994000 4800 1 2", "1"}, {"Adapter_OpenCnl 768 10994000 4800 1 3", "1"}}},
      {{{"Adapter_OpenCnl 768 10994000 4800 1 2", "1"}, {"Adapter_OpenCnl 768 10994000 4800 37 2", "0"}}},
      {{{"Adapter_OpenCnl 768 10994000 4800 37 2", "0"}, {"Adapter_OpenCnl 768 10994000 4800 1 2", "1"},
        {"Adapter_OpenCnl 768 10994000 4800 1 2", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.openings.back().command);
    ExpectReplies(c.openings, true);
    EXPECT_TRUE(lam->WorkerParked());
    EXPECT_EQ(lam->ExecSet("Adapter_CloseCnl"), "1");
    EXPECT_FALSE(lam->Pauze());
    EXPECT_TRUE(cyclesGoOn());
  }

  // Openings that open nothing leave the line running, and paused when it was.
  ExpectReplies({{"Adapter_OpenCnl 768 10994000 4800 37 2", "0"}, {"Adapter_OpenCnl 768 10994000 4800 0 2", "0"}},
                true);
  EXPECT_FALSE(lam->Pauze());
  EXPECT_TRUE(cyclesGoOn());
  lam->SetPauze(true);
  EXPECT_EQ(lam->ExecSet("Adapter_OpenCnl 768 10994000 4800 37 2"), "0");
  EXPECT_TRUE(lam->Pauze());
  lam->SetPauze(false);
  EXPECT_TRUE(cyclesGoOn());
}

// A write to a module that does not answer stops at its first cell: "0" at
// once, and "FLASH_GetError" and the exchange log say which cell went
// unanswered. Nothing is written after it.
TEST_F(FlashService, AWriteNoModuleTakesFailsAtItsFirstCell) {
  Settings();
  auto module = Module(5);
  ExpectReplies({{"Adapter_OpenCnl 768 10994000 9600 1 6", "1"}, {"FLASH_CheckKeyPaspor 1234-567", "1"}}, true);
  const struct {
    const char* command;
    int cell;
  } cases[] = {
      {"FLASH_Set_NumModul 3", flash::AddressCell(0)},
      {"FLASH_Set_Baud 9600", flash::BaudCell(0)},
      {"FLASH_Set_Delit_1 5", flash::DividerCell(1, 0)},
      {"FLASH_Set_R1sunt 10", flash::PassportCell(2, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lam->ExecSet(c.command), "0");
    // One cell's time-out, where the whole value used to wait out each of its cells.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    const std::string why = "FLASH: модуль не ответил на запись ячейки " + std::to_string(c.cell);
    EXPECT_EQ(lam->ExecGet("FLASH_GetError"), why);
    const std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), why);
  }
  EXPECT_EQ(module->Writes(), 0);

  // The module that answers takes the same write whole.
  ExpectReplies({{"Adapter_OpenCnl 768 10994000 9600 1 5", "1"}, {"FLASH_Set_NumModul 3", "3"}}, true);
  EXPECT_EQ(lam->ExecGet("FLASH_GetError"), "");
  EXPECT_EQ(module->Writes(), 3);
  EXPECT_EQ(lam->ExecSet("Adapter_CloseCnl"), "1");
}

// A board line the polling holds: its board link's channel is set to the
// service's rate while the channel is open and gets the polling rate back
// when it closes.
TEST_F(FlashService, OverThePollingBoardLink) {
  Settings();
  auto sim = std::make_shared<testsupport::BoardSimulator>();
  tp9171::SetPortAccess(sim);
  testsupport::SimulatedBoard& board = sim->AddBoard(0x300, testsupport::BoardGeneration::Newer);
  testsupport::ModuleEmulator channel2(board.Channel(1).DeviceEnd());
  auto module = std::make_shared<FlashModule>(testsupport::AnalogModule::Make("Rp6a"));
  channel2.Attach(4, module);
  WriteCfg("tp9171.cfg", {"$300 1 10994000 4800"});
  WriteCfg("tpRp6a.cfg", {"Rp6a 1 6 23 4 2500"});
  ExpectReplies({{"SetMinTime 171", "171"}, {"CmdOpenPribor 1", "1"}}, true);
  ASSERT_TRUE(tp9171::Links[1] && tp9171::Links[1]->IsBoardOpen());
  const std::string rate4800("\xAB\x03\xFA\x0A", 4), rate9600("\xAB\x03\xFD\x0A", 4);
  EXPECT_EQ(board.ControllerCommands(1).back(), rate4800);

  ExpectReplies({{"Adapter_StatusCnl 768 6", "1"}}, false);
  ExpectReplies({{"Adapter_OpenCnl 768 10994000 9600 6 4", "1"}, {"FLASH_Set_Baud 9600", "9600"}}, true);
  EXPECT_EQ(board.ControllerCommands(1).back(), rate9600);
  EXPECT_EQ(lam->ExecGet("FLASH_Get_Baud"), "9600");
  EXPECT_EQ(Copies(*module, flash::Copies(flash::BaudCell), 1, kPlain), std::vector<std::string>(3, "\x03"));
  EXPECT_EQ(lam->ExecSet("Adapter_CloseCnl"), "1");
  EXPECT_EQ(board.ControllerCommands(1).back(), rate4800) << "the polling rate given back";
  EXPECT_EQ(tp9171::Links[1]->Link, 23);
}

// Every write that answers "0" leaves its own reason for "FLASH_GetError"
// and the exchange log, whatever an earlier one left: a value the cells
// cannot hold, a locked write, a wrong code, no channel, an opening refused.
TEST_F(FlashService, EveryRefusedWriteLeavesItsOwnReason) {
  Settings();
  Module(5);
  const struct {
    const char* command;
    const char* reply;
    const char* why;  // for a "0"
  } cases[] = {
      {"Adapter_OpenCnl 768 10994000 9600 1 6", "1", nullptr},
      {"FLASH_CheckKeySerNum 12.34.56", "1", nullptr},
      {"FLASH_Set_SrNum 123456", "0", "FLASH: модуль не ответил на запись ячейки 490"},
      {"FLASH_Set_Baud 5000", "0", "FLASH: скорость 5000 не записывается: допустимы 1200, 2400, 4800, 9600, 19200"},
      {"Adapter_OpenCnl 768 10994000 9600 1 5", "1", nullptr},
      {"FLASH_CheckKeySerNum 12.34.56", "1", nullptr},
      {"FLASH_Set_SrNum 1234567", "0", "FLASH: заводской номер 1234567 не записывается: допустимы 0..999999"},
      {"FLASH_Set_SrNum 123456", "1", nullptr},
      {"FLASH_Set_Delit_2 200000", "0",
       "FLASH: делитель 200000 не записывается: допустимы значения больше 0 и меньше 131072"},
      {"FLASH_Set_R1sunt 10", "0", "FLASH: запись паспорта закрыта: нужен код доступа"},
      {"FLASH_CheckKeyPaspor 1234-568", "0",
       "FLASH: неверный код доступа записи паспорта, неудачных попыток подряд: 1, следующая проверка через 1 с"},
      {"FLASH_CheckKeyPaspor 1234-567", "0",
       "FLASH: проверка кода записи паспорта отклонена: после неудачных попыток повторите через 1 с"},
      {"Adapter_OpenCnl 768 10994000 9600 37 5", "0", "Канал сервиса не открыт: линия 37 вне 1..36"},
      {"Adapter_CloseCnl", "1", nullptr},
      {"FLASH_Set_NumModul 3", "0", "FLASH: запись невозможна: канал сервиса не открыт"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(lam->ExecSet(c.command), c.reply);
    if (c.why == nullptr) continue;
    EXPECT_EQ(lam->ExecGet("FLASH_GetError"), c.why);
    EXPECT_EQ(Log().back(), c.why);
  }
  EXPECT_EQ(lam->ExecGet("FLASH_Get_Baud"), "-1");
  EXPECT_EQ(lam->ExecGet("FLASH_GetError"), "FLASH: обмен невозможен: канал сервиса не открыт")
      << "a read without a channel says why too";
}
