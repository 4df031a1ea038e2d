/*
 * Drives the engine's text command entry point, SetStrData, and checks four things: its reply,
 * what it changed, the change-log lines it added to D.ListIzmen, and the texts it sent to the
 * module line, which the fixture collects in f.sent. A command name is matched without regard to
 * case or extra blanks and is followed by blank-separated arguments or a line block. The reply is
 * the value read back after a change, an empty string for an unknown command or a bad or
 * out-of-range argument, and "1" for a carried-out action. Snapshot turns the changeable state
 * into one string, so a refused command can be shown to change nothing. File commands are checked
 * by reading the files back through platform::MapPath.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/SectionText.h"

using enginetest::EngineFixture;
using enginetest::Zeros;

namespace {

// Everything a change command may touch, as text, to see that a refused
// command changed nothing.
std::string Snapshot(const TQenCalcA& e) {
  // Only equality of two snapshots is ever used, so the order of the parts does not matter. The
  // password code is included as its number.
  return e.StrAllCstData() + e.StrKoefTpr() + e.StrPointTpr() + e.StrCopyAbc() + e.StrRuchAbc() + e.StrKeyTpr() +
         e.StrKeyDns() + e.StrKeyVsk() + e.StrKeySum() + e.StrKeyBkk() + e.StrValKeyTpr() + e.StrValKeyDns() +
         e.StrValKeyVsk() + e.StrValKeySum() + e.StrValKeyBkk() + e.StrMgnDataTpr() + e.StrMgnDataDns() +
         e.StrMgnDataVsk() + e.StrMgnDataSum() + e.StrMgnComBkk() + e.StrMgnKontBkk() + e.StrMgnKontQen() +
         e.StrPathFile() + e.StrAliasPrt() + std::to_string(e.D.KodParol);
}

// Lines joined with CR LF into one blank-free block word.
std::string Block(std::initializer_list<const char*> lines) {
  // For example, Block({"A:", "1"}) gives "A:\r\n1\r\n".
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

void SetPoint(TQenCalcA& e, int line, int point, double fnu, double k) {
  // Writes both values straight into D, so no command runs and no change-log line is added.
  e.D.KoefTpr[line].Fnu[point] = fnu;
  e.D.KoefTpr[line].K[point] = k;
}

}  // namespace

// Table of single commands. Each row gives the command, its exact reply and the number of
// change-log lines expected, with an optional setup before the command and an optional check after
// it.
TEST(SetStrData, RepliesAndChanges) {
  struct Case {
    const char* command;
    std::string reply;
    int logLines = 0;        // change-log lines written
    bool silent = false;     // changes without a change-log line
    std::function<void(TQenCalcA&)> setup = nullptr;
    // Runs on the engine after the command and must return true.
    std::function<bool(const TQenCalcA&)> check = nullptr;
    std::vector<std::string> sent = {};  // texts sent to the module line
  };
  // Replies are read back after the command, so they can differ from the value sent. With two
  // lines configured, item 1 of CstSum reads 2, so "SetCstSum 1 14" replies "2"; item 12 keeps its
  // 8, and item 20 of AlarmCom keeps its 10. "SetValueKeyTpr 0 1 15" is logged yet replies "10",
  // and "SetMgnKontQen 0 1" replies "3". "SetKeyDns 0 4 0" replies "1" after the setup's key on
  // item 3, which also shows in item 4.
  const Case cases[] = {
      // The value read back after the change.
      {"SetCstSum 12 12", "12", 1},
      {"setcstsum 12 12", "12", 1},
      {"  SETCSTSUM   12  12 ", "12", 1},
      // A refused value: the value still stored, no change-log line.
      {"SetCstSum 12 10", "8"},
      {"SetCstSum 1 14", "2"},
      {"SetCstTpr 0 2 x", "0"},
      {"SetAlarmCom 20 0", "10"},
      {"SetCstPrb 0 300000", "20000"},
      {"SetKeyDns 0 4 0", "1", 0, false, [](TQenCalcA& e) { e.SetKeyDns(0, 3, 1); }},
      // A value that is not a number, or not an integer where one is due: empty.
      {"SetCstSum 1 x", ""},
      {"SetCstSum 1 1,5", ""},
      {"SetCstSum 1", ""},
      {"SetAlarmCom 13 2.5", ""},
      {"SetKoefTpr 1 3 5", ""},
      {"SetKeyTpr 0 0 1,0", ""},
      // A missing index or one outside its range: empty.
      {"SetCstSum x 1", ""},
      {"SetCstSum 25 1", ""},
      {"SetCstSum -1 1", ""},
      {"SetCstTpr 2 1 300", ""},
      {"SetCstTpr 0", ""},
      {"SetKoefTpr 1 4 5 0,25", ""},
      {"SetPointTpr 0 2 40 7", ""},
      {"SetMgnDataTpr 1 14 5", ""},
      {"SetMgnDataSum 12 1", ""},
      {"SetMgnKontBkk 7 1", ""},
      {"UstKdTpr 2", ""},
      {"UpdateAbc -1", ""},
      // Unknown, empty and commented-out commands.
      {"SetNothing 1 2", ""},
      {"", ""},
      {";SetCstSum 12 12", ""},
      // Every kind of value.
      {"SetAlarmCom 13 -20", "-20", 1},
      {"SetAlarmCom 13 2,5", "2,5", 1},
      {"SetCstTpr 1 1 300", "300", 1},
      {"SetKoefTpr 1 3 5 0,25", "0,25", 1},
      {"SetPointTpr 0 1 40 7", "7", 1},
      {"SetKoefDns 1 8 2", "2", 1},
      {"SetKoefVsk 0 2 3", "3", 1},
      {"SetCstPrb 0 30000", "30000", 1},
      {"SetKeyTpr 1 3 1", "1", 1},
      {"SetKeySum 1 1", "1", 1},
      {"SetValueKeyTpr 0 1 15", "10", 1},
      {"SetValueKeySum 1 0,5", "0,5", 1},
      {"SetCopyAbc 3 5 1,5", "1,5", 0, true},
      {"SetRuchAbc 2 4", "4", 0, true},
      {"SetMgnDataDns 0 0 1000", "1000", 0, true},
      {"SetMgnKontQen 0 1", "3", 0, true},
      {"SetMgnComBkk 9 77", "77", 0, true},
      // "1" for a command carried out.
      {"ClearCopyAbc", "1", 0, true, [](TQenCalcA& e) { e.SetCopyAbc(0, 0, 5); },
       [](const TQenCalcA& e) { return e.GetCopyAbc(0, 0) == 0; }},
      {"UpdateAbc 0", "1", 0, true,
       [](TQenCalcA& e) {
         // The points are out of F/nu order. The check expects the fit to sort them, so that point
         // 0 then holds F/nu 1, and to put -2 in value 2 of range 0 of the working copy.
         SetPoint(e, 0, 0, 100, 1012);
         SetPoint(e, 0, 1, 1, 1000);
         SetPoint(e, 0, 2, 10, 1008);
       },
       [](const TQenCalcA& e) { return e.GetCopyAbc(0, 2) == -2 && e.GetPointTpr(0, 0, 0) == 1; }},
      // The mean K-factor, also sent to the modules.
      {"UstKdTpr 0", "1001", 0, false,
       [](TQenCalcA& e) {
         // K values of 1000 and 1002 give the mean 1001. It is replied as "1001" and sent as
         // "FE1_KF=1001,000", with three decimals.
         SetPoint(e, 0, 0, 1, 1000);
         SetPoint(e, 0, 1, 10, 1002);
       },
       nullptr, {"FE1_KF=1001,000"}},
      // Passwords: "1" stored, "0" for a slot missing or outside 0..9.
      {"SetChangeParol 3 Secret7", "1", 0, true, nullptr,
       [](const TQenCalcA& e) { return e.GetCheckParol("Secret7") == 3; }},
      {"SetChangeParol 10 Secret7", "0", 0, false, nullptr,
       [](const TQenCalcA& e) { return e.GetCheckParol("Secret7") == -1; }},
      {"SetChangeParol x Secret7", "0"},
      {"SetChangeParol 2", "1", 0, true, [](TQenCalcA& e) { e.SetChangeParol(2, "Old"); },
       [](const TQenCalcA& e) { return e.GetCheckParol("Old") == -1 && e.GetCheckParol("") == -1; }},
      // The constants file under the name given.
      {R"(SaveConst c:\Fel\Qen\Copy.bin)", "1", 0, false, nullptr,
       [](const TQenCalcA&) {
         // The Windows name is mapped with platform::MapPath, as for every file read back here,
         // and the whole file is read so its length can be compared.
         std::string bytes;
         return platform::ReadFileWhole(platform::MapPath(R"(c:\Fel\Qen\Copy.bin)"), bytes) == 0 &&
                bytes.size() == 12203;
       }},
      // "-1" where no code is given.
      {"SetKodParol", "-1", 0, true, [](TQenCalcA& e) { e.D.KodParol = 4; },
       [](const TQenCalcA& e) { return e.D.KodParol == -1; }},
      {"SetKodParol 3", "3", 0, true, nullptr, [](const TQenCalcA& e) { return e.D.KodParol == 3; }},
      // Folder and alias lines keep the blanks between their words.
      {R"(SetStrPathFile 1 c:\Fel\Qen\My  Trends\ )", R"(c:\Fel\Qen\My  Trends\)", 0, true, nullptr,
       [](const TQenCalcA& e) { return e.D.ListPathFile[1] == R"(c:\Fel\Qen\My  Trends\)"; }},
      {R"(SetStrPathFile 9 d:\Db\)", R"(d:\Db\)", 0, true, nullptr,
       [](const TQenCalcA& e) { return e.D.ListPathFile.Count() == 6 && e.D.ListPathFile[5] == R"(d:\Db\)"; }},
      {"SetStrAliasPrt 0 Laser printer 2", "Laser printer 2", 0, true, nullptr,
       [](const TQenCalcA& e) { return e.D.ListAliasPrt.Lines() == std::vector<std::string>{"Laser printer 2"}; }},
      {R"(SetStrPathFile -1 d:\Db\)", ""},
      {R"(SetStrPathFile x d:\Db\)", ""},
      {"SetStrPathFile 0", ""},
  };
  // Each case gets a fresh fixture with two lines. The snapshot, the log count and the sent texts
  // are all taken after setup, so only the command's own effects are compared.
  for (const Case& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    e.SetCntTpr(2);
    if (c.setup) c.setup(e);
    const std::string before = Snapshot(e);
    const int logBefore = e.D.ListIzmen.Count();
    f.sent.clear();

    EXPECT_EQ(e.SetStrData(c.command), c.reply) << c.command;
    EXPECT_EQ(e.D.ListIzmen.Count() - logBefore, c.logLines) << c.command;
    // Logged and silent commands change state by design, so the snapshot is compared only for the
    // other cases.
    if (c.logLines == 0 && !c.silent) {
      EXPECT_EQ(Snapshot(e), before) << c.command;
    }
    if (c.check) {
      EXPECT_TRUE(c.check(e)) << c.command;
    }
    // Every case except "UstKdTpr 0" expects nothing sent.
    EXPECT_EQ(f.sent, c.sent) << c.command;
  }
}

TEST(SetStrData, PointsRoundTripThroughTheReadCommands) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SetCntTpr(2);
  SetPoint(e, 1, 5, 0.5, 1);  // not in use: the fit leaves it alone
  const std::string block = Block({"PointTpr:", "100", "1012", "1", "1000", "10", "1008", "EndPointTpr"});
  // SetAllPointTpr reads a block of F/nu and K pairs into the line's first points. Three pairs
  // give six values, each with its own change-log line, and the reply is empty.
  EXPECT_EQ(e.SetStrData("SetAllPointTpr 1 " + block), "");

  // Points 0..2 set, each value with its change-log line; point 5 kept.
  EXPECT_EQ(e.D.ListIzmen.Count(), 6);
  // GetPointTpr takes the line, the kind (0 for F/nu, 1 for K) and the point. Given only a line,
  // it returns the line's whole block.
  EXPECT_EQ(e.GetStrData("GetPointTpr 1 0 0"), "100");
  EXPECT_EQ(e.GetStrData("GetPointTpr 1 1 2"), "1008");
  EXPECT_EQ(e.GetStrData("GetPointTpr 1 0 5"), "0,5");
  EXPECT_EQ(e.GetStrData("GetPointTpr 1 1 5"), "1");
  // In the _0 sub-block, F/nu values 100, 1 and 10, two zeros, point 5's 0,5 and 35 zeros make up
  // 41 values. The K sub-block follows the same layout.
  EXPECT_EQ(e.GetStrData("GetPointTpr 1"), "PointTpr1:\r\nPointTpr1_0:\r\n100\r\n1\r\n10\r\n0\r\n0\r\n0,5\r\n" + Zeros(35) +
                                            "EndPointTpr1_0\r\nPointTpr1_1:\r\n1012\r\n1000\r\n1008\r\n0\r\n0\r\n1\r\n" +
                                            Zeros(35) + "EndPointTpr1_1\r\nEndPointTpr1\r\n");

  // The fit through the commands: the points come back sorted.
  EXPECT_EQ(e.SetStrData("UpdateAbc 1"), "1");
  // After the fit, point 0 holds the smallest F/nu, which is 1. Values 2 to 5 of range 0 in the
  // working copy hold -2, 10, 1000 and 0.
  EXPECT_EQ(e.GetStrData("GetPointTpr 1 0 0"), "1");
  EXPECT_EQ(e.GetStrData("GetCopyAbc 0 2"), "-2");
  EXPECT_EQ(e.GetStrData("GetCopyAbc 0 3"), "10");
  EXPECT_EQ(e.GetStrData("GetCopyAbc 0 4"), "1000");
  EXPECT_EQ(e.GetStrData("GetCopyAbc 0 5"), "0");
}

// AddAllPointTpr appends pairs after the points in use, replies empty and writes no change-log
// line.
TEST(SetStrData, AddAllPointTprPlacesEachPairWhole) {
  struct Case {
    const char* what;
    int used;                 // points 0..used-1 in use beforehand
    bool stray;               // point `used` holds F/nu 0 and K 5
    int pairs;                // pairs in the block
    int firstAdded;           // the point the first pair lands in, -1 none
    int added;                // pairs that land
  };
  const Case cases[] = {
      {"a stray point takes a whole pair", 0, true, 2, 0, 2},
      {"after the points in use", 5, false, 3, 5, 3},
      {"at most 22 pairs", 0, false, 23, 0, 22},
      {"a full table changes nothing", 41, false, 2, -1, 0},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    // Points in use get a non-zero F/nu of 1 + p, so none of them counts as free.
    for (int p = 0; p < c.used; ++p) SetPoint(e, 0, p, 1 + p, 900);
    // The stray point has F/nu 0 but K 5, and the first case expects a pair to land there. So a
    // zero F/nu marks a point as free regardless of its K.
    if (c.stray) SetPoint(e, 0, c.used, 0, 5);
    std::string block = "PointTpr:\r\n";
    // Pair i carries F/nu 200 + i and K 1000 + i, so each landed point can be traced back to its
    // pair.
    for (int i = 0; i < c.pairs; ++i) block += std::to_string(200 + i) + "\r\n" + std::to_string(1000 + i) + "\r\n";
    block += "EndPointTpr\r\n";
    const TKoefTpr before = e.D.KoefTpr[0];

    EXPECT_EQ(e.SetStrData("AddAllPointTpr 0 " + block), "") << c.what;
    const TKoefTpr& k = e.D.KoefTpr[0];
    for (int p = 0; p < qen::kPointsTpr; ++p) {
      // pair is the point's offset from the first landed point. Only offsets 0 to added-1 hold new
      // values, and every other point must equal its value from before the command.
      const int pair = p - c.firstAdded;
      if (c.firstAdded >= 0 && pair >= 0 && pair < c.added) {
        EXPECT_EQ(k.Fnu[p], 200 + pair) << c.what << ", point " << p;
        EXPECT_EQ(k.K[p], 1000 + pair) << c.what << ", point " << p;
      } else {
        EXPECT_EQ(k.Fnu[p], before.Fnu[p]) << c.what << ", point " << p;
        EXPECT_EQ(k.K[p], before.K[p]) << c.what << ", point " << p;
      }
    }
    EXPECT_EQ(e.D.ListIzmen.Count(), 0) << c.what;
  }
}

TEST(SetStrData, BlockReadersFindHeaderAndEndLines) {
  struct Case {
    const char* what;
    std::string block;
    std::vector<double> read;  // the working copy's first values read; the rest keep 9
  };
  // Header and end line are found in any letter case and with CR, LF or CR LF line ends. The
  // header may be left out but the end line may not, and an end line ahead of the header reads
  // nothing. With the default comma separator, "2.5" is a bad number and reads 0, just like "x".
  const Case cases[] = {
      {"CR LF lines", Block({"CopyAbc:", "1", "2,5", "EndCopyAbc"}), {1, 2.5}},
      {"LF or CR lines, any case", "copyabc:\n1\rENDCOPYABC", {1}},
      {"no header: values from the first line", Block({"1", "2", "EndCopyAbc"}), {1, 2}},
      {"no end line: nothing", Block({"CopyAbc:", "1", "2"}), {}},
      {"end before header: nothing", Block({"EndCopyAbc", "CopyAbc:", "1"}), {}},
      {"a bad number reads 0", Block({"CopyAbc:", "x", "2.5", "3", "EndCopyAbc"}), {0, 0, 3}},
      {"an empty block", "", {}},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    // Every value starts at 9, so a value the block did not read stays 9 and can be told apart
    // from a read 0.
    for (int r = 0; r < qen::kRangesAbc; ++r) e.D.CopyAbc[r].Value.fill(9);
    // SetAllCopyAbc fills the working copy in range order and replies "1" in every case, including
    // an empty block.
    EXPECT_EQ(e.SetStrData("SetAllCopyAbc " + c.block), "1") << c.what;
    // k / 6 is the range and k % 6 the value within it, so read value k is compared at that
    // position.
    for (int k = 0; k < qen::kRangesAbc * TAbcRange::kCount; ++k) {
      const double expected = k < static_cast<int>(c.read.size()) ? c.read[k] : 9;
      EXPECT_EQ(e.GetCopyAbc(k / 6, k % 6), expected) << c.what << ", value " << k;
    }
    EXPECT_EQ(e.D.ListIzmen.Count(), 0) << c.what;
  }
}

TEST(SetStrData, SetAllKoefTprFillsRangeByRange) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  std::string block = "KoefTpr:\r\n";
  for (int k = 1; k <= 10; ++k) block += std::to_string(k) + "\r\n";
  block += "EndKoefTpr\r\n";

  EXPECT_EQ(e.SetStrData("SetAllKoefTpr 2 " + block), "1");
  // Range 0 whole and the first four values of range 1, each logged.
  for (int k = 0; k < 24; ++k) EXPECT_EQ(e.GetKoefTpr(2, k / 6, k % 6), k < 10 ? k + 1 : 0) << k;
  EXPECT_EQ(e.D.ListIzmen.Count(), 10);
  // Without a line nothing is read; a line not configured is ignored.
  EXPECT_EQ(e.SetStrData("SetAllKoefTpr x " + block), "");
  EXPECT_EQ(e.SetStrData("SetAllKoefTpr 13 " + block), "1");
  EXPECT_EQ(e.D.ListIzmen.Count(), 10);
}

TEST(SetStrData, LoadPathFileReplacesTheFolderList) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  const std::vector<std::string> defaults = e.D.ListPathFile.Lines();
  // A missing file still replies "1" and leaves the default list in place.
  EXPECT_EQ(e.SetStrData(R"(LoadPathFile c:\Fel\Qen\Missing.txt)"), "1");
  EXPECT_EQ(e.D.ListPathFile.Lines(), defaults);

  const std::string file = platform::MapPath(R"(c:\Fel\Qen\Папки.txt)");
  ASSERT_TRUE(platform::ForceDirectories(file.substr(0, file.rfind('/'))));
  // The file is written in CP1251, while the expected lines are the original text, so the loader
  // converts the text on reading. The folder is created first on the mapped path, which uses '/'
  // as its separator.
  ASSERT_EQ(platform::WriteFileWhole(file, platform::ToCp1251("d:\\Конфиг\\\r\nd:\\Trend\\\r\n")), 0);
  EXPECT_EQ(e.SetStrData(R"(LoadPathFile c:\Fel\Qen\Папки.txt)"), "1");
  EXPECT_EQ(e.D.ListPathFile.Lines(), (std::vector<std::string>{"d:\\Конфиг\\", "d:\\Trend\\"}));
}

// Each save command writes its file during the call: the file exists straight away, its first line
// is the section header, SaveBits stays 0 and no alarm is raised.
TEST(SetStrData, SaveCommandsWriteTheirFilesAtOnce) {
  struct Case {
    const char* command;
    std::string reply;
    const char* file;   // the file written, by its Windows name
    std::string head;   // its first line; empty: no such file
  };
  const Case cases[] = {
      {"SaveStrConst", "1", R"(c:\Fel\Qen\QenConst.txt)", "AllCstData:"},
      {"savestrprtotch", "1", R"(c:\Fel\Qen\Otchet\Arhiv\Otch0115.rpt)", "ArhPrtOtch:"},
      {"SaveStrTekRepData", "1", R"(c:\Fel\Qen\QenTekRepData.txt)", "RepDataTekOtch:"},
      {"SaveStrRepData", "1", R"(c:\Fel\Qen\QenRepData.txt)", "RepData:"},
      // Line 4 of the folder list is empty: the current folder.
      {"SaveStrAllData", "1", "QenAllData.txt", "AllData:"},
      {"SaveStrKoefTpr 1", "1", R"(c:\Fel\Qen\KoefTpr2.tbl)", "15.01.2026"},
      {"SaveStrKoefTpr 13", "", R"(c:\Fel\Qen\KoefTpr14.tbl)", ""},
      {"SaveStrKoefTpr", "", R"(c:\Fel\Qen\KoefTpr0.tbl)", ""},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    TQenCalcA& e = *f.engine;
    EXPECT_EQ(e.SetStrData(c.command), c.reply) << c.command;
    std::string bytes;
    const bool written = platform::ReadFileWhole(platform::MapPath(c.file), bytes) == 0;
    // An empty head means the file must not exist.
    EXPECT_EQ(written, !c.head.empty()) << c.command;
    if (written) {
      EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), c.head) << c.command;
    }
    EXPECT_EQ(e.D.SaveBits, 0) << c.command;
    EXPECT_TRUE(e.D.ListAlarm.Empty()) << c.command;
  }
}

TEST(SetStrData, SaveCommandThatCannotWriteStillReplies1) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // A plain file placed where a folder should be makes the write fail.
  f.env.write("blocker", "a file, not a folder");
  e.D.ListPathFile[4] = f.env.path("blocker") + "/Data/";
  // The command still replies "1" and reports the failure as exactly one alarm line.
  EXPECT_EQ(e.SetStrData("SaveStrAllData"), "1");
  ASSERT_EQ(e.D.ListAlarm.Count(), 1);
  EXPECT_NE(e.D.ListAlarm[0].find("записи в файл среза всех данных"), std::string::npos) << e.D.ListAlarm[0];
}

TEST(SetStrData, SaveAndLoadEveryFile) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  EXPECT_EQ(e.SetStrData("SetCstSum 12 12"), "12");
  // CmdSaveAllCst writes QenConst.bin. After a later change, CmdLoadAllCst restores item 12 to the
  // saved 12, and the load adds a last alarm line that starts with the text checked.
  EXPECT_EQ(e.SetStrData("CmdSaveAllCst"), "1");
  EXPECT_TRUE(platform::FileExists(platform::MapPath(R"(c:\Fel\Qen\QenConst.bin)")));
  EXPECT_EQ(e.SetStrData("SetCstSum 12 8"), "8");
  EXPECT_EQ(e.SetStrData("CmdLoadAllCst"), "1");
  EXPECT_EQ(e.GetStrData("GetCstSum 12"), "12");
  EXPECT_EQ(e.D.ListAlarm.Lines().back().rfind("Повторный запуск комплекса! ", 0), 0u);
}

// Values near the largest double: the mean K-factor stays a number, a value
// past the largest double is refused, and neither the replies, the sections
// nor the text for the module line ever read "INF" or "NAN", even after a
// cycle whose flows overflow.
TEST(SetStrData, NoValueThatIsNoNumberLeavesTheEngine) {
  // Runs once per separator, since both the parsing of commands and the text written depend on it.
  for (const char sep : {',', '.'}) {
    EngineFixture f(sep);
    TQenCalcA& e = *f.engine;
    const std::string s(1, sep);
    for (const char* cmd : {"SetPointTpr 0 0 0 1", "SetPointTpr 0 0 1 1"}) EXPECT_EQ(e.SetStrData(cmd), "1") << cmd;
    for (const char* cmd : {"SetPointTpr 0 1 0 1e308", "SetPointTpr 0 1 1 1e308"})
      EXPECT_EQ(e.SetStrData(cmd), "1E308") << cmd;
    // The mean of two K values of 1e308 stays 1e308 and does not overflow, and the value sent
    // parses back to 1e308.
    EXPECT_EQ(e.SetStrData("UstKdTpr 0"), "1E308");
    ASSERT_FALSE(f.sent.empty());
    ASSERT_TRUE(f.sent.back().starts_with("FE1_KF="));
    EXPECT_EQ(platform::ParseReal(f.sent.back().substr(7), sep), 1e308);
    // 1e309 is past the largest double, so the command is refused with an empty reply and the
    // point stays 0.
    EXPECT_EQ(e.SetStrData("SetPointTpr 0 1 2 1e309"), "");
    EXPECT_EQ(e.GetPointTpr(0, 1, 2), 0);
    // An infinite value set directly is not kept, and the coefficient reads 0.
    e.SetKoefDns(0, 0, std::numeric_limits<double>::infinity());
    EXPECT_EQ(e.GetKoefDns(0, 0), 0);

    // A cycle on values at the ends of a double, then values that overflowed.
    for (auto& k : e.D.KoefTpr) k.Abc[0].Value = {0, 1e300, 0, 0, 1e-300, 0};
    f.Advance(5);
    f.Cycle("FE1_N=1E308\r\nFE1_T=0.001\r\nFE2_N=1E308\r\nFE2_T=5\r\nTT=1E308\r\nPT=-1E308\r\n");
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Infinity and NaN are placed in live values, the report ring, the printed report and a
    // coefficient, and UstKdTpr runs again, so every writer below meets them.
    e.D.Mgn.Tpr[0].Value[TMgnDataTpr::kQv] = kInf;
    e.D.Mgn.Sum.Value[TMgnDataSum::kM] = std::nan("");
    e.D.Ring(qen::kRangeSmn)[1].Line[0].Value[TRepData::kV] = -kInf;
    e.D.PrtOtch[64].Value[TPrtOtch::kM] = kInf;
    e.D.KoefTpr[0].Abc[0].Value[TAbcRange::kA] = kInf;
    e.UstKdTpr(0);
    // Every text writer's output and every sent text are gathered into one string, which must
    // contain no INF or NAN in either letter case.
    std::string out = e.StrAllData() + e.StrRepData() + e.StrPrtOtch() + e.GetNewStrMgnDataQen() +
                      e.StrDataForSlich(1) + e.StrKoefTpr() + e.StrOtchet();
    for (const std::string& text : f.sent) out += text;
    for (const char* word : {"INF", "NAN", "inf", "nan"}) EXPECT_EQ(out.find(word), std::string::npos) << word;
    // At least one value is written as the largest double, 1.79769313486E308 in twelve significant
    // digits, using the fixture's separator.
    EXPECT_NE(out.find("1" + s + "79769313486E308"), std::string::npos);
  }
}
