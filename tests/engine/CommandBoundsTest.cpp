// What a change command may make the engine do: a path it names stays below
// the station's folders, and no list grows beyond what a station needs. A
// refused command answers "0" and says why, in the exchange log (a path)
// or in the alarm list (a limit); it changes and writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/FileNames.h"
#include "engine/KeptFiles.h"
#include "engine/WordHelpers.h"
#include "engine/TextLimits.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/StationFiles.h"
#include "tests/engine/BinFileBytes.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/TestEnv.h"

using enginetest::EngineFixture;
namespace fs = std::filesystem;

namespace {

const std::string kQen = "root/c/Fel/Qen/";

// An engine whose refusals are kept as the exchange log would show them.
struct RefusalsFixture : EngineFixture {
  RefusalsFixture() {
    engine->OnCommandRefused = [this](QObject*, const std::string& line) { refused.push_back(line); };
  }
  std::vector<std::string> refused;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

}  // namespace

// "SaveConst" writes the password hashes: only below the root (through the
// site's own links there), and for the owner alone whatever the file it
// replaces let others do.
TEST(CommandBounds, SaveConstWritesOnlyBelowTheRootAndForItsOwnerAlone) {
  RefusalsFixture f;
  TQenCalcA& e = *f.engine;
  fs::create_directories(f.env.path("outside"));
  const std::string outside = f.env.path("outside/k.bin");
  const std::string climbing = R"(..\outside\k.bin)";
  for (const std::string& path : {outside, climbing}) {
    EXPECT_EQ(e.SetStrData("SaveConst " + path), "0") << path;
  }
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_EQ(f.refused, (std::vector<std::string>{"SaveConst: отказ, путь вне папки станции: " + outside,
                                                 "SaveConst: отказ, путь вне папки станции: " + climbing}));

  // A user's own file of every reader, and a link the site made below the root.
  f.env.write(kQen + "Copy.bin", "a user's text");
  ASSERT_EQ(::chmod(f.env.path(kQen + "Copy.bin").c_str(), 0644), 0);
  fs::create_directory_symlink(f.env.path("outside"), f.env.path(kQen + "Site"));
  EXPECT_EQ(e.SetStrData(R"(SaveConst c:\Fel\Qen\Copy.bin)"), "1");
  EXPECT_EQ(e.SetStrData(R"(SaveConst c:\Fel\Qen\Site\k.bin)"), "1");
  for (const std::string& path : {f.env.path(kQen + "Copy.bin"), outside}) {
    EXPECT_EQ(f.env.read(path.substr(f.env.dir().size() + 1)).size(), 12203u) << path;
    EXPECT_EQ(ModeOf(path), 0600u) << path;
  }
  // A file that cannot be written is no success either.
  fs::create_directories(f.env.path(kQen + "Folder.bin"));
  EXPECT_EQ(e.SetStrData(R"(SaveConst c:\Fel\Qen\Folder.bin)"), "0");
  EXPECT_EQ(f.refused.size(), 2u);
}

// Below the root too, a command writes over no file the station keeps, by
// any spelling, nor makes a folder where one belongs; only "SaveConst" may
// write the constants file itself (the window's save button does).
TEST(CommandBounds, NoCommandWritesWhereTheStationKeepsAFile) {
  RefusalsFixture f;
  TQenCalcA& e = *f.engine;
  e.SaveAllCst();
  f.env.write(kQen + "Otchet/Arhiv/Otch0314.rpt", "the day's archive");
  f.env.write("root/c/Fel/Lam/CfgQen/tpSistem.cfg", "[\r\nRs2a 1\r\n]\r\n");
  fs::create_symlink("QenRepData.bin", f.env.path(kQen + "Ring.bin"));
  fs::create_directory_symlink("Qen", f.env.path("root/c/Fel/Same"));
  const auto snapshot = [&] {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(f.env.root()))
      files.push_back(entry.path().string() + (entry.is_regular_file() ? "=" + ReadAll(entry.path()) : ""));
    std::sort(files.begin(), files.end());
    return files;
  };
  const std::vector<std::string> before = snapshot();
  const std::vector<std::string> folders = e.D.ListPathFile.Lines();
  const char* const refused[] = {
      R"(SaveConst c:\Fel\Qen\QenRepData.bin)",
      R"(SaveConst C:\FEL\QEN\qenrepdata.BIN)",
      R"(SaveConst c:\Fel\Qen\Trend\..\QenPathFile.txt)",
      R"(SaveConst c:\Fel\Same\QenAlarm.bin)",
      R"(SaveConst c:\Fel\Qen\Ring.bin)",
      R"(SaveConst c:\Fel\Qen\QenRepData.sum)",
      R"(SaveConst c:\Fel\Qen\QenMaster.cfg)",
      R"(SaveConst c:\Fel\Qen\QenConst.bin.20260115_100000)",
      R"(SaveConst c:\Fel\Qen\KoefTpr3.tbl)",
      R"(SaveConst c:\Fel\Qen\QenTekRepD.bin\k.bin)",
      R"(SaveConst c:\Fel\Qen\Otchet\Arhiv\OTCH0314.rpt)",
      R"(SaveConst c:\Fel\Lam\CfgQen\tpSistem.cfg)",
      R"(SaveConst c:\Fel\Lam\CfgQen\Priem.bin)",
      R"(SaveConst c:\Fel\Qen\SndList.txt)",
      R"(SaveConst c:\Fel\Qen\Slich\Arhiv\Slich1501.tbl)",
      R"(SaveConst c:\kalno\cfg\G1.cfg)",
      R"(SetStrPathFile 1 c:\Fel\Qen\MadeImpPrb.bin\)",
      R"(SetStrPathFile 6 c:\Fel\Qen\QenRun.flg\Trend\)",
  };
  for (const std::string command : refused) {
    f.refused.clear();
    EXPECT_EQ(e.SetStrData(command), "0") << command;
    const std::string word = ExtractFields(command, 1, 1);
    const std::string path = ExtractFields(command, word == "SaveConst" ? 2 : 3, 1);
    EXPECT_EQ(f.refused, std::vector<std::string>{word + ": отказ, на месте файла станции: " + path}) << command;
  }
  f.env.write(kQen + "Folders.txt", "c:\\Fel\\Lam\\CfgQen\\\r\nc:\\Fel\\Qen\\QenOtchet.bin\\\r\n");
  f.refused.clear();
  EXPECT_EQ(e.SetStrData(R"(LoadPathFile c:\Fel\Qen\Folders.txt)"), "0");
  EXPECT_EQ(f.refused, std::vector<std::string>{
                           R"(LoadPathFile: отказ, на месте файла станции: c:\Fel\Qen\QenOtchet.bin\ (c:\Fel\Qen\Folders.txt))"});
  fs::remove(f.env.path(kQen + "Folders.txt"));
  EXPECT_EQ(snapshot(), before) << "nothing written, no folder made";
  EXPECT_EQ(e.D.ListPathFile.Lines(), folders);

  // The constants file itself, and files and folders of the user's beside the station's.
  EXPECT_EQ(e.SetStrData(R"(SaveConst c:\Fel\Qen\QenConst.bin)"), "1");
  EXPECT_EQ(e.SetStrData(R"(SaveConst c:\Fel\Qen\QenConst.bak)"), "1");
  EXPECT_EQ(e.SetStrData(R"(SaveConst c:\Fel\Qen\Otchet\Arhiv\Otch0314.bin)"), "1");
  EXPECT_EQ(e.SetStrData(R"(SetStrPathFile 1 c:\Fel\Qen\Mn\)"), R"(c:\Fel\Qen\Mn\)");
}

// Every file of the station's list, in the folder it lives in, is one that
// no command writes over: a file added to the list, or a folder it may live
// in, is guarded from the start.
TEST(CommandBounds, EveryFileOfTheStationsListIsGuarded) {
  testsupport::TestEnv env;
  platform::TStringList folders;
  for (const char* folder : {R"(c:\Fel\Lam\CfgQen\)", R"(c:\Fel\Qen\Trend\Arhiv\)", R"(c:\Fel\Qen\Db)",
                             R"(c:\Fel\Qen\Otchet\Arhiv\)", R"(.\All\)"})
    folders.Add(folder);
  for (const platform::TStationFile& file : platform::kStationFiles) {
    const std::string name = platform::FillName(file.name, "1501");
    const int line = platform::FolderListLine(file.home);
    const std::string path = file.home == platform::TFileHome::Named ? name
                             : line < 0 ? platform::HomeFolder(file.home) + "/" + name
                                        : qen::FolderFile(folders[line], name);
    EXPECT_TRUE(qen::TakesKeptFilesPlace(path, folders)) << path;
    EXPECT_TRUE(qen::TakesKeptFilesPlace(path + ".20260115_100000", folders)) << path << ", kept aside";
  }
}

// "LoadPathFile" takes a file below the root whose lines all name folders
// below it, and none whose lines its owner kept from those who may read the
// folder list.
TEST(CommandBounds, LoadPathFileTakesOnlyWhatStaysBelowTheRootAndIsNoSecret) {
  RefusalsFixture f;
  TQenCalcA& e = *f.engine;
  const std::vector<std::string> defaults = e.D.ListPathFile.Lines();
  const auto write = [&](const std::string& name, const std::string& text, mode_t mode) {
    f.env.write(kQen + name, platform::ToCp1251(text));
    ASSERT_EQ(::chmod(f.env.path(kQen + name).c_str(), mode), 0);
  };
  write("Secret.txt", "12345\r\n", 0600);
  write("Escapes.txt", "c:\\Cfg\\\r\n/var/tmp/\r\n", 0644);
  write("Good.txt", "c:\\Cfg\\\r\n.\\Trend\\\r\n\r\n", 0644);
  f.env.write("outside.txt", "c:\\Cfg\\\r\n");
  struct Case {
    std::string Command;
    std::string Reply;
    std::string Refusal;  // empty: none
  };
  const Case cases[] = {
      {"LoadPathFile " + f.env.path("outside.txt"), "0",
       "LoadPathFile: отказ, путь вне папки станции: " + f.env.path("outside.txt")},
      {R"(LoadPathFile ..\outside.txt)", "0", R"(LoadPathFile: отказ, путь вне папки станции: ..\outside.txt)"},
      {R"(LoadPathFile c:\Fel\Qen\Secret.txt)", "0",
       R"(LoadPathFile: отказ, файл закрыт от других пользователей: c:\Fel\Qen\Secret.txt)"},
      {R"(LoadPathFile c:\Fel\Qen\Escapes.txt)", "0",
       R"(LoadPathFile: отказ, путь вне папки станции: /var/tmp/ (c:\Fel\Qen\Escapes.txt))"},
  };
  for (const Case& c : cases) {
    f.refused.clear();
    EXPECT_EQ(e.SetStrData(c.Command), c.Reply) << c.Command;
    EXPECT_EQ(f.refused, std::vector<std::string>{c.Refusal}) << c.Command;
    EXPECT_EQ(e.D.ListPathFile.Lines(), defaults) << c.Command;
  }
  // A folder list kept from others may take a file kept from them too.
  e.SaveAllCst();
  ASSERT_EQ(::chmod(f.env.path(kQen + "QenPathFile.txt").c_str(), 0600), 0);
  EXPECT_EQ(e.SetStrData(R"(LoadPathFile c:\Fel\Qen\Secret.txt)"), "1");
  EXPECT_EQ(e.SetStrData(R"(LoadPathFile c:\Fel\Qen\Good.txt)"), "1");
  EXPECT_EQ(e.D.ListPathFile.Lines(), (std::vector<std::string>{"c:\\Cfg\\", ".\\Trend\\", ""}));
}

// The folders of the folder list are where the station's files go.
TEST(CommandBounds, SetStrPathFileTakesOnlyFoldersBelowTheRoot) {
  RefusalsFixture f;
  TQenCalcA& e = *f.engine;
  const std::vector<std::string> defaults = e.D.ListPathFile.Lines();
  for (const char* folder : {"/tmp/", R"(\tmp\)", R"(..\..\tmp\)", R"(\\server\share\)"}) {
    f.refused.clear();
    EXPECT_EQ(e.SetStrData(std::string("SetStrPathFile 4 ") + folder), "0") << folder;
    EXPECT_EQ(f.refused, std::vector<std::string>{std::string("SetStrPathFile: отказ, путь вне папки станции: ") + folder});
  }
  EXPECT_EQ(e.D.ListPathFile.Lines(), defaults);
  EXPECT_EQ(e.SetStrData(R"(SetStrPathFile 4 c:\..\..\Db\)"), R"(c:\..\..\Db\)");
  EXPECT_EQ(e.SetStrData(R"(SetStrPathFile 2 .\Db\)"), R"(.\Db\)");
  // An alias is no path.
  EXPECT_EQ(e.SetStrData("SetStrAliasPrt 0 /dev/lp0"), "/dev/lp0");
}

// No line of the folder or alias list beyond its length, no list beyond its
// count: refused, in the alarm list; the list as it was.
TEST(CommandBounds, ListsTakeNoLineLongerOrFurtherThanTheirLimits) {
  RefusalsFixture f;
  TQenCalcA& e = *f.engine;
  const std::string longest(qen::kMaxTextLine, 'x');
  EXPECT_EQ(e.SetStrData("SetStrAliasPrt 0 " + longest), longest);
  // Characters count, not the bytes of their UTF-8 form.
  std::string letters;
  for (std::size_t i = 0; i < qen::kMaxTextLine; ++i) letters += "ж";
  EXPECT_EQ(e.SetStrData("SetStrAliasPrt 1 " + letters), letters);
  for (const char* command : {"SetStrAliasPrt", "SetStrPathFile"}) {
    EXPECT_EQ(e.SetStrData(std::string(command) + " 0 " + longest + "y"), "0") << command;
    EXPECT_EQ(e.D.ListAlarm.Lines().back(),
              std::string(command) + ": отказ, строка длиннее 1024 знаков  15.01.2026 10:00:00");
  }
  EXPECT_EQ(e.D.ListAliasPrt.Lines(), (std::vector<std::string>{longest, letters}));
  for (int i = 2; i < qen::kMaxTextLines; ++i)
    ASSERT_EQ(e.SetStrData("SetStrAliasPrt 5000 a" + std::to_string(i)), "a" + std::to_string(i));
  EXPECT_EQ(e.SetStrData("SetStrAliasPrt 5000 more"), "0");
  EXPECT_EQ(e.D.ListAlarm.Lines().back(), "SetStrAliasPrt: отказ, в списке уже 1000 строк  15.01.2026 10:00:00");
  EXPECT_EQ(e.D.ListAliasPrt.Count(), qen::kMaxTextLines);
  // A line of the full list may still be replaced.
  EXPECT_EQ(e.SetStrData("SetStrAliasPrt 999 last"), "last");
  EXPECT_TRUE(f.refused.empty());
}

// List files beyond the limits are none of the station's: kept aside and
// named at start-up, the list empty; a file of that size is not even read.
TEST(CommandBounds, ListFilesBeyondTheLimitsAreKeptAside) {
  const std::string stamp = ".20260115_100000";
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  std::string lines;
  for (int i = 0; i <= qen::kMaxTextLines; ++i) lines += "p\r\n";
  const Case cases[] = {
      {"QenAliasPrt.txt", lines},
      {"QenAliasPrt.txt", std::string(qen::kMaxTextLine + 1, 'x') + "\r\n"},
      {"QenPathFile.txt", std::string(qen::kMaxListFileBytes + 1, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EngineFixture f;
    f.env.write(kQen + c.Name, c.Bytes);
    f.engine->LoadAllCst();
    const std::string line = std::string("Файл больше допустимого, сохранён как: c:\\Fel\\Qen\\") + c.Name + stamp +
                             "  15.01.2026 10:00:00";
    EXPECT_EQ(f.engine->D.ListAlarm[0], line);
    EXPECT_EQ(f.env.read(kQen + c.Name + stamp), c.Bytes);
  }
  // A command that would load such a file.
  RefusalsFixture f;
  f.env.write(kQen + "Big.txt", lines);
  EXPECT_EQ(f.engine->SetStrData(R"(LoadPathFile c:\Fel\Qen\Big.txt)"), "0");
  EXPECT_EQ(f.engine->D.ListAlarm.Lines().back(),
            R"(LoadPathFile: отказ, файл больше допустимого: c:\Fel\Qen\Big.txt  15.01.2026 10:00:00)");
}
