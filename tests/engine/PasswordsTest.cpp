#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine/FileNames.h"
#include "engine/ParolHash.h"
#include "engine/Scramble.h"
#include "platform/Codec.h"
#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

namespace {

const std::string kSetting = "root/c/Fel/Qen/QenMaster.cfg";
const std::string kLong = "abcdefghijklmnopqrstuvwxy";  // 25 characters

// The master password setting, readable by the station's user alone.
void WriteSetting(const testsupport::TestEnv& env, const std::string& text, mode_t mode = 0600) {
  env.write(kSetting, text);
  ASSERT_EQ(::chmod(env.path(kSetting).c_str(), mode), 0);
}

// An engine started on a station whose master password setting is 54321.
struct StationWithMaster : EngineFixture {
  StationWithMaster() {
    WriteSetting(env, "54321\r\n");
    Restart();
  }
};

bool Empty(const std::array<uint8_t, TParolTable::kSlotSize>& slot) {
  return std::all_of(slot.begin(), slot.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

TEST(Passwords, ChecksOfTheTable) {
  StationWithMaster f;
  TQenCalcA& e = *f.engine;
  ASSERT_TRUE(e.SetChangeParol(3, "level3"));
  ASSERT_TRUE(e.SetChangeParol(5, kLong));
  ASSERT_TRUE(e.SetChangeParol(9, "Пароль"));
  struct Case {
    int Level;
    std::string Password;
    int Slot;
    bool Passes;
  };
  const Case cases[] = {
      {3, "level3", 3, true},
      {4, "level3", 3, false},                   // a level password passes only its level
      {1, "54321", 0, true},                     // the master passes every level
      {9, "54321", 0, true},
      {0, "54321", 0, true},
      {5, kLong, 5, true},
      {5, kLong.substr(0, 20) + "ZZZZZ", 5, true},  // only the first 20 characters count
      {5, kLong.substr(0, 19), -1, false},
      {9, "Пароль", 9, true},
      {9, "пароль", -1, false},
      {1, "", -1, false},  // empty never matches, not even the empty slots 1 and 2
      {3, "wrong", -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(e.GetCheckParol(c.Password), c.Slot) << c.Password;
    e.D.KodParol = 77;
    EXPECT_EQ(e.GetCheckTrueParol(c.Level, c.Password), c.Passes) << c.Level << " " << c.Password;
    EXPECT_EQ(e.D.KodParol, c.Slot) << c.Password;
  }
}

TEST(Passwords, OnlySlots0To9CanBeChangedAndAnEmptyOneClearsItsSlot) {
  StationWithMaster f;
  TQenCalcA& e = *f.engine;
  const TParolTable before = e.D.Parol;
  EXPECT_FALSE(e.SetChangeParol(10, "x"));
  EXPECT_FALSE(e.SetChangeParol(-1, "x"));
  EXPECT_EQ(e.D.Parol.Slot, before.Slot);
  e.SetChangeParol(4, "four");
  EXPECT_EQ(e.GetCheckParol("four"), 4);
  e.SetChangeParol(4, "");
  EXPECT_TRUE(Empty(e.D.Parol.Slot[4]));
  EXPECT_EQ(e.GetCheckParol("four"), -1);
  EXPECT_EQ(e.GetCheckParol(""), -1);
}

TEST(Passwords, TheFileHoldsNoPasswordNorAFixedByteImageOfIt) {
  StationWithMaster f;
  TQenCalcA& e = *f.engine;
  const std::string passwords[] = {"level3", "same", kLong, "Пароль"};
  e.SetChangeParol(3, passwords[0]);
  e.SetChangeParol(1, passwords[1]);
  e.SetChangeParol(2, passwords[1]);
  e.SetChangeParol(5, passwords[2]);
  e.SetChangeParol(9, passwords[3]);
  EXPECT_NE(e.D.Parol.Slot[1], e.D.Parol.Slot[2]);  // salted: one password, two forms
  e.SaveConst(qen::kQenConstBin);
  const std::string file = f.env.read("root/c/Fel/Qen/QenConst.bin");
  for (const std::string& password : {passwords[0], passwords[1], passwords[2], passwords[3], std::string("54321")}) {
    const std::string counted = platform::ToCp1251(password).substr(0, 20);
    for (int b = 0; b < 256; ++b) {
      std::string image = counted;
      for (char& c : image) c = static_cast<char>(static_cast<uint8_t>(c) ^ b);
      EXPECT_EQ(file.find(image), std::string::npos) << password << " ^ " << b;
    }
  }
  f.Restart();
  f.engine->LoadConst(qen::kQenConstBin);
  EXPECT_EQ(f.engine->GetCheckParol("level3"), 3);
  EXPECT_EQ(f.engine->GetCheckParol("same"), 1);
  EXPECT_EQ(f.engine->GetCheckParol("Пароль"), 9);
}

TEST(Passwords, SlotZeroIsTheMasterSettingAfterEveryLoad) {
  StationWithMaster f;
  TQenCalcA& e = *f.engine;
  e.SetChangeParol(0, "99999");
  e.SaveConst(qen::kQenConstBin);
  e.LoadConst(qen::kQenConstBin);
  EXPECT_EQ(e.GetCheckParol("99999"), -1);
  EXPECT_EQ(e.GetCheckParol("54321"), 0);
}

// The five digits of the master would fall to a search of the file offline:
// its slot is never written, not even when an older file held it, and the
// master still works after a restart, from its setting.
TEST(Passwords, TheConstantsFileHoldsNoMasterSlot) {
  constexpr std::size_t kSlot0 = 276;
  const std::string kFile = "root/c/Fel/Qen/QenConst.bin";
  StationWithMaster f;
  f.engine->SetChangeParol(4, "four");
  ASSERT_EQ(f.engine->GetCheckParol("54321"), 0);
  f.engine->SaveConst(qen::kQenConstBin);
  std::string bytes = f.env.read(kFile);
  ASSERT_EQ(bytes.size(), 12203u);
  EXPECT_EQ(bytes.substr(kSlot0, 21), std::string(21, '\0'));

  // A file of an older run, with the master's hash in slot 0.
  std::string old = bytes;
  const auto master = f.engine->D.Parol.Slot[0];
  old.replace(kSlot0, 21, std::string(master.begin(), master.end()));
  f.env.write(kFile, old);
  f.Restart();
  f.engine->LoadConst(qen::kQenConstBin);
  EXPECT_EQ(f.engine->GetCheckParol("54321"), 0);
  EXPECT_EQ(f.engine->GetCheckParol("four"), 4);
  f.engine->SaveConst(qen::kQenConstBin);
  EXPECT_EQ(f.env.read(kFile).substr(kSlot0, 21), std::string(21, '\0'));

  // Another master setting, the same file: the setting decides.
  WriteSetting(f.env, "11111\r\n");
  f.Restart();
  f.engine->LoadConst(qen::kQenConstBin);
  EXPECT_EQ(f.engine->GetCheckParol("11111"), 0);
  EXPECT_EQ(f.engine->GetCheckParol("54321"), -1);
}

TEST(Passwords, WithoutAMasterSettingSlotZeroStaysEmptyAndTheAlarmListSaysSo) {
  struct Case {
    const char* Setting;  // null: no settings file
    bool Master;
  };
  for (const Case& c : {Case{"54321\r\n", true}, Case{"  12345 \n", true}, Case{nullptr, false}, Case{"1234", false},
                        Case{"123456", false}, Case{"12a45", false}, Case{"", false}}) {
    EngineFixture f;
    if (c.Setting != nullptr) WriteSetting(f.env, c.Setting);
    f.Restart();
    TQenCalcA& e = *f.engine;
    EXPECT_EQ(Empty(e.D.Parol.Slot[0]), !c.Master) << (c.Setting ? c.Setting : "none");
    e.SetChangeParol(2, "two");
    EXPECT_TRUE(e.GetCheckTrueParol(2, "two"));  // the level passwords work either way
    e.ReportMasterParol();
    if (c.Master) {
      EXPECT_EQ(e.D.ListAlarm.Count(), 0);
    } else {
      ASSERT_EQ(e.D.ListAlarm.Count(), 1);
      EXPECT_EQ(e.D.ListAlarm[0], "Мастер-пароль не задан: c:\\Fel\\Qen\\QenMaster.cfg  15.01.2026 10:00:00");
    }
  }
}

// A setting that group or others may read or write may be known: it is
// refused as a whole, and the alarm list and standard error say why.
TEST(Passwords, AMasterSettingOthersMayReadOrWriteIsRefused) {
  const std::string refused =
      "Мастер-пароль не принят: файл доступен другим пользователям: c:\\Fel\\Qen\\QenMaster.cfg";
  for (const mode_t mode : {0600, 0400, 0644, 0640, 0604, 0620, 0602}) {
    SCOPED_TRACE(mode);
    EngineFixture f;
    WriteSetting(f.env, "54321\r\n", mode);
    f.Restart();
    TQenCalcA& e = *f.engine;
    const bool taken = (mode & 077) == 0;
    EXPECT_EQ(e.GetCheckParol("54321"), taken ? 0 : -1);
    testing::internal::CaptureStderr();
    e.ReportMasterParol();
    const std::string said = testing::internal::GetCapturedStderr();
    if (taken) {
      EXPECT_TRUE(e.D.ListAlarm.Empty());
      EXPECT_EQ(said, "");
    } else {
      ASSERT_EQ(e.D.ListAlarm.Count(), 1);
      EXPECT_EQ(e.D.ListAlarm[0], refused + "  15.01.2026 10:00:00");
      EXPECT_EQ(said, "Qen: " + refused + "\n");
    }
  }
}

// A slot stored by an earlier build of the program still holds its password,
// so the stored tables stay valid whatever library derives the key.
TEST(Passwords, AStoredSlotStillHoldsItsPassword) {
  const qen::TParolSlot stored{0x1a, 0xd6, 0x0f, 0x81, 0x79, 0xeb, 0x05, 0x63, 0x15, 0x1d, 0x87,
                               0xee, 0xa9, 0x49, 0xed, 0x10, 0x4b, 0xa3, 0x42, 0x59, 0x4e};
  const struct { const char* typed; bool holds; } cases[] = {
      {"ПарольСтаршегоОператора", true},
      {"ПарольСтаршегоОперат", true},  // the first 20 characters are what count
      {"ПарольСтаршегоОпера", false},
      {"парольСтаршегоОперат", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(qen::SlotHolds(stored, c.typed), c.holds) << c.typed;
}

// A table of the older form (the characters scrambled) still admits its
// passwords, and is stored in the hashed form from then on.
TEST(Passwords, AnOlderFormSlotIsTakenOverIntoTheHashedForm) {
  StationWithMaster f;
  TQenCalcA& e = *f.engine;
  e.SaveConst(qen::kQenConstBin);
  std::string bytes = f.env.read("root/c/Fel/Qen/QenConst.bin");
  bytes.replace(276 + 2 * 21, 21, qen::Scramble("old2") + std::string(17, '\0'));
  f.env.write("root/c/Fel/Qen/QenConst.bin", bytes);
  e.LoadConst(qen::kQenConstBin);
  EXPECT_EQ(e.GetCheckParol("old2"), 2);
  e.SaveConst(qen::kQenConstBin);
  EXPECT_EQ(f.env.read("root/c/Fel/Qen/QenConst.bin").find(qen::Scramble("old2")), std::string::npos);
}

TEST(Passwords, ReadCommandsCheckPasswords) {
  StationWithMaster f;
  TQenCalcA& e = *f.engine;
  e.SetChangeParol(3, "level3");
  const struct { const char* command; const char* reply; int kodParol; } cases[] = {
      {"GetCheckParol level3", "3", -1},        // KodParol stays as it is
      {"getcheckparol 54321", "0", -1},
      {"GetCheckParol wrong", "-1", -1},
      {"GetCheckParol", "-1", -1},
      {"GetCheckTrueParol 3 level3", "1", 3},
      {"GetCheckTrueParol 5 54321", "1", 0},    // the master passes every level
      {"GetCheckTrueParol 4 level3", "0", 3},   // a slot of another level fails, KodParol holds it
      {"GetCheckTrueParol 2 wrong", "0", -1},
      {"GetCheckTrueParol", "0", -1},           // without a level KodParol is not touched
  };
  for (const auto& c : cases) {
    if (std::string(c.command) == "GetCheckTrueParol") e.D.KodParol = -1;
    EXPECT_EQ(e.GetStrData(c.command), c.reply) << c.command;
    EXPECT_EQ(e.D.KodParol, c.kodParol) << c.command;
  }
}
