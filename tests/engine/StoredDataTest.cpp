// The station's stored data survives files that cannot be read or are
// damaged, and a process that is killed: nothing is written over a bad file,
// the alarm list names it, the engine runs on, and what changes is on disk
// within a second.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/FileNames.h"
#include "engine/ListStream.h"
#include "engine/TextLimits.h"
#include "platform/Codec.h"
#include "tests/engine/BinFileBytes.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/SimulatedDay.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LoadedMachine.h"
#include "tests/support/ThreadCpu.h"

using enginetest::EngineFixture;
using enginetest::I32At;
namespace fs = std::filesystem;

namespace {

const std::string kQen = "root/c/Fel/Qen/";
const std::string kStamp = ".20260115_100000";
const std::string kAt = "  15.01.2026 10:00:00";

std::string Win(const std::string& name) { return "c:\\Fel\\Qen\\" + name; }

// Item 0 of the system configuration in QenConst.bin, -1 while there is no whole file.
int32_t StationNumberOnDisk(const EngineFixture& f) {
  const std::string bytes = f.env.read(kQen + "QenConst.bin");
  return bytes.size() == 12203 ? I32At(bytes, 0) : -1;
}

bool HasLine(const TQenCalcA& e, const std::string& line) {
  const auto& lines = e.D.ListAlarm.Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `holds`, at most a test's wait.
bool AwaitEvents(const std::function<bool()>& holds) {
  const auto until = std::chrono::steady_clock::now() + testsupport::kWait;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > until) return false;
    RunEventsFor(10);
  }
  return true;
}

// Every stored file the start-up load reads, with what it is filled with to be damaged.
struct TStored {
  const char* Name;
  std::size_t Size;  // the size of a file of the layout in force
};
const TStored kStored[] = {
    {"QenConst.bin", 12203},       {"QenOtchet.bin", 12384},  {"QenRepData.bin", 187u * 1800u},
    {"QenTekRepD.bin", 6u * 1800u}, {"MadeImpPrb.bin", 18},   {"ExtCnst.bin", 8},
    {"QenRepData.sum", 4u * (4 + 8 + 1800) + 8},
};
const char* const kLists[] = {"QenIzmen.bin", "QenAlarm.bin", "QenPathFile.txt", "QenAliasPrt.txt"};

// The engine runs on what a first start has: the built-in configuration and
// empty rings.
void ExpectDefaults(const TQenCalcA& e) {
  EXPECT_EQ(e.D.CstSum.Item[TCstSum::kStation], 1);
  EXPECT_EQ(e.D.CstSum.Item[TCstSum::kCntTpr], 13);
  EXPECT_EQ(e.D.CstPrb.Cur, 20000);
  EXPECT_EQ(e.D.AlarmCom.Value[TAlarmCom::kTMax], 30);
  EXPECT_EQ(e.D.ExtCnst.TypePrb, 0);
  EXPECT_EQ(e.D.Mgn.Prb.Made, 0);
  for (int r : {qen::kRangeCh2, qen::kRangeSmn, qen::kRangeChas})
    for (const TRepSlot& slot : e.D.Ring(r)) EXPECT_TRUE(std::isfinite(slot.Time)) << r;
  EXPECT_EQ(e.D.ListPathFile[0], "c:\\Fel\\Lam\\CfgQen\\");
}

}  // namespace

// A FIFO, a device node or a folder where a stored file belongs: the start-up
// load neither waits nor fails, each is kept aside and named, the engine runs
// on its defaults, and the shutdown save writes new files.
TEST(StoredData, FilesThatCannotBeReadAreKeptAsideNamedAndNeverWrittenOver) {
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    EngineFixture f;
    std::vector<std::string> names = {"QenPathFile.txt", "QenAliasPrt.txt"};
    for (const TStored& s : kStored) names.emplace_back(s.Name);
    for (const char* l : kLists) names.emplace_back(l);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    fs::create_directories(f.env.path(kQen));
    for (const std::string& name : names) {
      const std::string p = f.env.path(kQen + name);
      if (std::string(kind) == "fifo") ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
      else fs::create_directories(p + "/inside");
    }
    TQenCalcA& e = *f.engine;
    e.LoadAllCst();
    ExpectDefaults(e);
    for (const std::string& name : names)
      EXPECT_TRUE(HasLine(e, "Файл не читается, сохранён как: " + Win(name) + kStamp + kAt)) << name;
    e.SaveAllCst();
    e.SaveTekRepD(qen::kQenTekRepDBin);
    e.D.Mgn.Prb.Made = 1;
    e.SaveMadeImpPrb(qen::kMadeImpPrbBin);
    for (const std::string& name : names) {
      EXPECT_TRUE(fs::is_regular_file(f.env.path(kQen + name))) << name;
      const fs::path aside = f.env.path(kQen + name + kStamp);
      EXPECT_TRUE(std::string(kind) == "fifo" ? fs::is_fifo(aside) : fs::exists(aside / "inside")) << name;
    }
  }
}

// Files of the right size filled with bytes that are no numbers (NaN),
// stamps that are no dates among them: kept aside and named, nothing
// undefined in the rings' catch-up, the engine on its defaults.
TEST(StoredData, DamagedFilesAreKeptAsideAndTheEngineRunsOnDefaults) {
  EngineFixture f;
  for (const TStored& s : kStored) f.env.write(kQen + s.Name, std::string(s.Size, '\xff'));
  f.env.write(kQen + "QenAlarm.bin", "\x01\x14\xff");
  TQenCalcA& e = *f.engine;
  e.LoadAllCst();
  ExpectDefaults(e);
  for (const TStored& s : kStored)
    EXPECT_TRUE(HasLine(e, "Файл повреждён, сохранён как: " + Win(s.Name) + kStamp + kAt)) << s.Name;
  EXPECT_TRUE(HasLine(e, "Файл повреждён, сохранён как: " + Win("QenAlarm.bin") + kStamp + kAt));
  f.Cycle("");
  e.SaveAllCst();
  for (const TStored& s : kStored) EXPECT_EQ(f.env.read(kQen + s.Name + kStamp), std::string(s.Size, '\xff')) << s.Name;
}

// Ring slots whose stamps are no dates (NaN, far past the year 9999, before
// 1899) are empty; the other slots of the file load as they were.
TEST(StoredData, RingSlotsWithoutADateLoadEmptyAndTheRestStays) {
  EngineFixture f;
  TQenState& D = f.engine->D;
  auto& hours = D.Ring(qen::kRangeChas);
  for (std::size_t s = 0; s < hours.size(); ++s) {
    hours[s].Time = f.now - static_cast<double>(s) / 24;
    hours[s].Line[0].Value[TRepData::kV] = static_cast<double>(s);
  }
  hours[3].Time = std::nan("");
  hours[4].Time = 1e300;
  hours[5].Time = -1;
  hours[6].Line[2].Value[TRepData::kM] = std::numeric_limits<double>::infinity();
  f.engine->SaveRepData(qen::kQenRepDataBin);
  const std::string written = f.env.read(kQen + "QenRepData.bin");
  f.Restart();
  f.engine->LoadRepData(qen::kQenRepDataBin);
  const auto& back = f.engine->D.Ring(qen::kRangeChas);
  for (std::size_t s : {3u, 4u, 5u, 6u}) {
    EXPECT_EQ(back[s].Time, 0) << s;
    EXPECT_EQ(back[s].Line[0].Value[TRepData::kV], 0) << s;
  }
  for (std::size_t s : {0u, 1u, 2u, 7u, 72u}) EXPECT_EQ(back[s].Line[0].Value[TRepData::kV], s) << s;
  EXPECT_EQ(f.engine->D.ListAlarm[0], "Файл повреждён, сохранён как: " + Win("QenRepData.bin") + kStamp + kAt);
  EXPECT_EQ(f.env.read(kQen + "QenRepData.bin" + kStamp), written);
}

// Alarm lines written before the alarm list is read (a damaged constants
// file, the master password) stay, after the lines read; a later load keeps
// its own lines and repeats none.
TEST(StoredData, AlarmLinesWrittenBeforeTheListLoadsStay) {
  EngineFixture f;
  f.env.write(kQen + "QenAlarm.bin", qen::WriteListStream("Старая 1\r\nСтарая 2\r\n"));
  f.env.write(kQen + "QenConst.bin", std::string(100, '\0'));
  TQenCalcA& e = *f.engine;
  e.LoadAllCst();
  const std::vector<std::string> expected = {
      "Старая 1",
      "Старая 2",
      "Файл повреждён, сохранён как: " + Win("QenConst.bin") + kStamp + kAt,
      "Мастер-пароль не задан: " + Win("QenMaster.cfg") + kAt,
      "Повторный запуск комплекса! " + kAt,
  };
  EXPECT_EQ(e.D.ListAlarm.Lines(), expected);
  e.SaveListFile(e.D.ListAlarm, qen::kQenAlarmBin);
  e.LoadAllCst();
  std::vector<std::string> again = expected;
  again.push_back("Мастер-пароль не задан: " + Win("QenMaster.cfg") + kAt);
  again.push_back("Повторный запуск комплекса! " + kAt);
  EXPECT_EQ(e.D.ListAlarm.Lines(), again);
}

// What a process killed at any moment would lose: the constants, the
// sampler control, the change log, the alarm list and the folder lists reach
// their files within a second of a change, each file at most once a second.
TEST(StoredData, ChangesAreOnDiskWithinASecond) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.LoadAllCst();
  const auto constItem0 = [&] { return StationNumberOnDisk(f); };
  EXPECT_EQ(e.SetStrData("SetCstSum 0 42"), "42");
  EXPECT_TRUE(AwaitEvents([&] { return constItem0() == 42; }));

  // Changes every 20 ms for 1.5 s: at most two writes, the last value on disk.
  struct stat st{};
  std::vector<ino_t> inodes;
  const auto start = std::chrono::steady_clock::now();
  for (int v = 100; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500); ++v) {
    e.SetCstSum(TCstSum::kStation, v);
    RunEventsFor(20);
    if (::stat(f.env.path(kQen + "QenConst.bin").c_str(), &st) == 0 &&
        std::find(inodes.begin(), inodes.end(), st.st_ino) == inodes.end())
      inodes.push_back(st.st_ino);
  }
  EXPECT_LE(inodes.size(), 3u);  // the file as it stood, and at most two writes
  EXPECT_TRUE(AwaitEvents([&] { return constItem0() == e.GetCstSum(TCstSum::kStation); }));

  e.AddAlarmLine("Тревога");
  e.SetCstSum(25, 2);  // sampler control type
  e.ListPathFile()[2] = "c:\\Db\\";
  const auto listHas = [&](const char* file, const std::string& line) {
    const auto text = qen::ReadListStream(f.env.read(kQen + file));
    return text && text->find(line) != std::string::npos;
  };
  EXPECT_TRUE(AwaitEvents([&] {
    return listHas("QenAlarm.bin", "Тревога" + kAt) && listHas("QenIzmen.bin", "Тип упр. пробоот.") &&
           f.env.read(kQen + "ExtCnst.bin") == std::string("\x02\0\0\0\0\0\0\0", 8) &&
           platform::FromCp1251(f.env.read(kQen + "QenPathFile.txt")).find("c:\\Db\\\r\n") != std::string::npos;
  }));
}

// A closed hour is on disk in the cycle that closes it: a start after a kill
// finds the closed hour in the rings and its print record.
TEST(StoredData, AClosedPeriodIsOnDiskAtOnce) {
  enginetest::SimulatedDay s(platform::EncodeDateTime(2026, 1, 15, 9, 57, 30));
  s.RunTo(platform::EncodeDateTime(2026, 1, 15, 10, 0, 30));
  ASSERT_EQ(s.D().Ring(qen::kRangeChas)[1].Line[0].Value[TRepData::kV], 6);
  const TQenState killed = s.D();
  const std::string onDisk = s.env.read(kQen + "QenOtchet.bin");
  s.engine.reset();  // no shutdown save
  s.Restart();
  s.Setup();
  s.engine->LoadRepData(qen::kQenRepDataBin);
  EXPECT_EQ(s.D().Ring(qen::kRangeChas)[1].Line[0].Value[TRepData::kV], 6);
  EXPECT_EQ(s.D().Ring(qen::kRangeChas)[1].Time, killed.Ring(qen::kRangeChas)[1].Time);
  s.engine->D.PrtOtch = killed.PrtOtch;
  s.engine->SaveOtchet("c:\\Fel\\Qen\\Killed.bin");
  EXPECT_EQ(onDisk, s.env.read(kQen + "Killed.bin"));
}

// A run that ends without its shutdown save leaves its flag: the next start
// says so once; a run that saved leaves none.
TEST(StoredData, ARunWithoutItsShutdownSaveIsNamedAtTheNextStart) {
  EngineFixture f;
  const std::string line = "Предыдущий сеанс завершён без сохранения данных! " + kAt;
  f.engine->LoadAllCst();
  EXPECT_FALSE(HasLine(*f.engine, line));
  f.Restart();  // the last run ended without its save
  f.engine->LoadAllCst();
  EXPECT_TRUE(HasLine(*f.engine, line));
  const auto count = [&] {
    const auto& lines = f.engine->D.ListAlarm.Lines();
    return std::count(lines.begin(), lines.end(), line);
  };
  f.engine->SetStrData("CmdLoadAllCst");
  EXPECT_EQ(count(), 1);
  f.engine->SaveAllCst();
  f.Restart();
  f.engine->LoadAllCst();
  EXPECT_EQ(count(), 1);  // the line of the run before, read back; no new one
}

// The constants file holds password hashes: it is the owner's alone, made
// new or replacing a file that let others read it; a link keeps pointing at
// its target. Other files keep their mode.
TEST(StoredData, TheConstantsFileIsTheOwnersAloneAndKeepsItsLink) {
  EngineFixture f;
  const mode_t old = ::umask(022);
  const auto mode = [&](const std::string& relative) {
    struct stat st{};
    EXPECT_EQ(::stat(f.env.path(relative).c_str(), &st), 0);
    return st.st_mode & 0777;
  };
  f.engine->SaveAllCst();
  EXPECT_EQ(mode(kQen + "QenConst.bin"), 0600u);
  EXPECT_EQ(mode(kQen + "QenAlarm.bin"), 0644u);
  ::chmod(f.env.path(kQen + "QenConst.bin").c_str(), 0640);
  ::chmod(f.env.path(kQen + "QenAlarm.bin").c_str(), 0640);
  f.engine->SetCstSum(TCstSum::kStation, 8);
  f.engine->AddAlarmLine("Тревога");
  f.engine->SaveAllCst();
  EXPECT_EQ(mode(kQen + "QenConst.bin"), 0600u);
  EXPECT_EQ(mode(kQen + "QenAlarm.bin"), 0640u);

  fs::create_directories(f.env.path("elsewhere"));
  fs::rename(f.env.path(kQen + "QenConst.bin"), f.env.path("elsewhere/const.bin"));
  ::chmod(f.env.path("elsewhere/const.bin").c_str(), 0644);
  fs::create_symlink(f.env.path("elsewhere/const.bin"), f.env.path(kQen + "QenConst.bin"));
  f.engine->SetCstSum(TCstSum::kStation, 9);
  f.engine->SaveAllCst();
  EXPECT_TRUE(fs::is_symlink(f.env.path(kQen + "QenConst.bin")));
  EXPECT_EQ(I32At(f.env.read("elsewhere/const.bin"), 0), 9);
  EXPECT_EQ(mode("elsewhere/const.bin"), 0600u);
  ::umask(old);
}

// A constants file of another user that this one may neither read nor move
// (a shared folder with the sticky bit): it stays as it is, named in the
// alarm list, and the saves go to a new file beside it. Run as an ordinary
// user in a child process, since root may read and move anything.
TEST(StoredData, AFileThatCannotBeMovedStaysAndTheSavesGoBesideIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting up another user's file needs root";
  EngineFixture f;
  f.engine->SetCstSum(TCstSum::kStation, 55);
  f.engine->SaveConst(qen::kQenConstBin);
  const std::string theirs = f.env.read(kQen + "QenConst.bin");
  const uid_t nobody = 65534;
  // The folders down to the data folder (those of the test run around this
  // test's own among them) let the other user pass; the data folder is
  // shared, with the sticky bit.
  for (fs::path dir = f.env.path("root/c/Fel"); dir != dir.root_path(); dir = dir.parent_path())
    fs::permissions(dir, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
  ASSERT_EQ(::chmod(f.env.path(kQen).c_str(), 01777), 0);
  ASSERT_EQ(::chmod(f.env.path(kQen + "QenConst.bin").c_str(), 0600), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
    f.engine->LoadConst(qen::kQenConstBin);
    const bool named = f.engine->D.ListAlarm.Count() == 1 &&
                       f.engine->D.ListAlarm[0] == "Файл не читается, оставлен на месте: " + Win("QenConst.bin") +
                                                       ", запись в: " + Win("QenConst.bin") + kStamp + ".new" + kAt;
    f.engine->SetCstSum(TCstSum::kStation, 66);
    f.engine->SaveConst(qen::kQenConstBin);
    ::_exit(named && f.engine->GetCstSum(TCstSum::kStation) == 66 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(f.env.read(kQen + "QenConst.bin"), theirs);
  EXPECT_EQ(I32At(f.env.read(kQen + "QenConst.bin" + kStamp + ".new"), 0), 66);
}

namespace {

// The inode of a file: a whole write (a new file renamed over the old) gives
// it a new one.
ino_t Inode(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

long CountLines(const TQenCalcA& e, const std::string& text) {
  const auto& lines = e.D.ListAlarm.Lines();
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(text); });
}

}  // namespace

// A start and a shutdown that change nothing rewrite nothing they read: a
// list file of a user's own, with LF line ends, behind a link, stays as it
// is. A change is saved, through the link.
TEST(StoredData, AFileReadAndNeverChangedIsNotWrittenBack) {
  EngineFixture f;
  f.engine->LoadAllCst();
  f.engine->SaveAllCst();
  fs::create_directories(f.env.path("home"));
  f.env.write("home/printers", "Printer A\nPrinter B\n");
  fs::remove(f.env.path(kQen + "QenAliasPrt.txt"));
  fs::create_symlink(f.env.path("home/printers"), f.env.path(kQen + "QenAliasPrt.txt"));
  const char* const unchanged[] = {"QenConst.bin",  "QenOtchet.bin", "QenRepData.bin",  "QenRepData.sum",
                                   "ExtCnst.bin",   "QenIzmen.bin",  "QenPathFile.txt", "QenAliasPrt.txt"};
  std::vector<ino_t> inodes;
  for (const char* name : unchanged) inodes.push_back(Inode(f.env.path(kQen + name)));

  f.Restart();
  TQenCalcA& e = *f.engine;
  e.LoadAllCst();
  EXPECT_EQ(e.D.ListAliasPrt.Lines(), (std::vector<std::string>{"Printer A", "Printer B"}));
  e.SaveChanges();
  e.SaveAllCst();
  for (std::size_t i = 0; i < std::size(unchanged); ++i)
    EXPECT_EQ(Inode(f.env.path(kQen + unchanged[i])), inodes[i]) << unchanged[i];
  EXPECT_EQ(f.env.read("home/printers"), "Printer A\nPrinter B\n");

  EXPECT_EQ(e.SetStrData("SetStrAliasPrt 2 Printer C"), "Printer C");
  e.SaveChanges();
  EXPECT_TRUE(fs::is_symlink(f.env.path(kQen + "QenAliasPrt.txt")));
  EXPECT_EQ(f.env.read("home/printers"), "Printer A\r\nPrinter B\r\nPrinter C\r\n");
}

// A file that was replaced while the program ran and that a new load did not
// take (the sums of rings that are gone): the next save writes it, whatever
// the program wrote there before.
TEST(StoredData, AFileALoadDidNotTakeIsWrittenByTheNextSave) {
  EngineFixture f;
  f.engine->LoadAllCst();
  f.engine->SaveAllCst();
  f.env.write(kQen + "QenRepData.sum", "replaced");
  fs::remove(f.env.path(kQen + "QenRepData.bin"));
  EXPECT_EQ(f.engine->SetStrData("CmdLoadAllCst"), "1");
  f.engine->SaveAllCst();
  EXPECT_NE(f.env.read(kQen + "QenRepData.sum"), "replaced");
  f.Restart();
  f.engine->LoadAllCst();
  EXPECT_FALSE(HasLine(*f.engine, "Файл повреждён, сохранён как: " + Win("QenRepData.sum") + kStamp + kAt));
}

// A link in place of a stored file whose target does not exist: kept aside
// and named like a file that cannot be read; the file is made anew in the
// station's folder, never where the link pointed.
TEST(StoredData, ALinkThatLeadsNowhereIsKeptAsideAndTheFileMadeInTheStationsFolder) {
  EngineFixture f;
  const char* const names[] = {"QenConst.bin", "QenAliasPrt.txt", "QenAlarm.bin", "QenRepData.bin"};
  fs::create_directories(f.env.path(kQen));
  fs::create_directories(f.env.path("elsewhere"));
  for (const char* name : names)
    fs::create_symlink(f.env.path(std::string("elsewhere/") + name), f.env.path(kQen + name));
  TQenCalcA& e = *f.engine;
  e.LoadAllCst();
  e.SaveAllCst();
  for (const char* name : names) {
    EXPECT_TRUE(HasLine(e, "Файл не читается, сохранён как: " + Win(name) + kStamp + kAt)) << name;
    EXPECT_TRUE(fs::is_symlink(f.env.path(kQen + name + kStamp))) << name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.env.path(kQen + name)))) << name;
  }
  EXPECT_TRUE(fs::is_empty(f.env.path("elsewhere")));
  struct stat st{};
  ASSERT_EQ(::stat(f.env.path(kQen + "QenConst.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A list file that cannot be read is named in the alarm list even when it
// is read before the alarm list itself; no line added before the lists are
// read is lost or doubled, whichever of them fails.
TEST(StoredData, AListFileThatCannotBeReadIsNamedOnceWhicheverListItIs) {
  const std::string constLine = "Файл повреждён, сохранён как: " + Win("QenConst.bin") + kStamp + kAt;
  const std::string master = "Мастер-пароль не задан: " + Win("QenMaster.cfg") + kAt;
  const std::string restart = "Повторный запуск комплекса! " + kAt;
  struct Case {
    const char* File;
    bool Fifo;
    std::vector<std::string> Alarms;
  };
  const Case cases[] = {
      {"QenIzmen.bin", false,
       {"Старая", constLine, "Файл повреждён, сохранён как: " + Win("QenIzmen.bin") + kStamp + kAt, master, restart}},
      {"QenIzmen.bin", true,
       {"Старая", constLine, "Файл не читается, сохранён как: " + Win("QenIzmen.bin") + kStamp + kAt, master, restart}},
      {"QenAlarm.bin", false,
       {constLine, "Файл повреждён, сохранён как: " + Win("QenAlarm.bin") + kStamp + kAt, master, restart}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.File) + (c.Fifo ? " fifo" : ""));
    EngineFixture f;
    f.env.write(kQen + "QenConst.bin", std::string(100, '\0'));
    f.env.write(kQen + "QenAlarm.bin", qen::WriteListStream("Старая\r\n"));
    f.env.write(kQen + "QenIzmen.bin", qen::WriteListStream("Изменение\r\n"));
    fs::remove(f.env.path(kQen + c.File));
    if (c.Fifo) ASSERT_EQ(::mkfifo(f.env.path(kQen + c.File).c_str(), 0600), 0);
    else f.env.write(kQen + c.File, "\x01\x14\xff");
    f.engine->LoadAllCst();
    EXPECT_EQ(f.engine->D.ListAlarm.Lines(), c.Alarms);
  }
}

// The temporary files of whole writes that a killed run left (its process
// gone) are removed at the next start, in the station's folder and the
// folders of its files; nothing else is.
TEST(StoredData, TemporaryFilesThatAKilledRunLeftAreRemovedAtTheNextStart) {
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string d = std::to_string(dead);
  const std::string live = std::to_string(::getpid());
  EngineFixture f;
  const std::string cfg = "root/c/Fel/Lam/CfgQen/";
  const std::string removed[] = {kQen + ".QenOtchet.bin." + d + ".3", kQen + ".QenTekRepD.bin." + d + ".0",
                                 cfg + ".Priem.bin." + d + ".12", kQen + "Otchet/Arhiv/.Otch0115.rpt." + d + ".1",
                                 ".QenAllData.txt." + d + ".2", "root/.final.ini." + d + ".5"};
  const std::string kept[] = {kQen + ".QenOtchet.bin." + live + ".1", kQen + ".QenOtchet.bin." + d + ".x",
                              kQen + "QenOtchet.bin." + d + ".1", kQen + "." + d + ".1", "notes.txt"};
  for (const std::string& name : removed) f.env.write(name, "half");
  for (const std::string& name : kept) f.env.write(name, "other");
  fs::create_directories(f.env.path(kQen + ".QenAlarm.bin." + d + ".4"));
  f.engine->LoadAllCst();
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(f.env.path(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(f.env.path(name))) << name;
  EXPECT_TRUE(fs::is_directory(f.env.path(kQen + ".QenAlarm.bin." + d + ".4")));
}

// A write that fails (a full disk) is named once, however often it is
// tried again: the saves on change every second, the files of every cycle.
// The first write that succeeds after it says so once, and what changed
// meanwhile is on disk within the next second.
TEST(StoredData, AFailedWriteIsNamedOnceTriedAgainAndItsEndNamedOnce) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.LoadAllCst();
  const auto constItem0 = [&] { return StationNumberOnDisk(f); };
  const char* const files[] = {"QenConst.bin", "QenOtchet.bin", "QenTekRepD.bin"};
  {
    // The lists stay below the limit; these files do not.
    testsupport::FileSizeLimit full(4096);
    e.SetCstSum(TCstSum::kStation, 111);
    for (int second = 0; second < 3; ++second) {
      e.SaveChanges();
      f.Cycle("");
      e.SaveTekRepD(qen::kQenTekRepDBin);
      f.Advance(1);
    }
    for (const char* name : files) EXPECT_EQ(CountLines(e, "Ошибка записи в файл: " + Win(name)), 1) << name;
  }
  EXPECT_NE(constItem0(), 111);
  for (int second = 0; second < 2; ++second) {
    e.SaveChanges();
    f.Cycle("");
    e.SaveTekRepD(qen::kQenTekRepDBin);
  }
  EXPECT_EQ(constItem0(), 111);
  for (const char* name : files) {
    EXPECT_EQ(CountLines(e, "Запись в файл восстановлена: " + Win(name)), 1) << name;
    EXPECT_EQ(CountLines(e, "Ошибка записи в файл: " + Win(name)), 1) << name;
  }
  e.SetCstSum(TCstSum::kStation, 333);
  e.SaveChanges();
  EXPECT_EQ(constItem0(), 333);
}

// Nothing changed: the check every second builds and compares no list, so
// that lists as long as the station allows cost no more at idle than empty
// ones.
TEST(StoredData, TheCheckEverySecondCostsNothingWhenNothingChanged) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.LoadAllCst();
  // The least CPU time of several runs of checks: what the checks cost,
  // without what other processes of a loaded machine took meanwhile.
  const auto checks = [&] {
    e.SaveChanges();
    std::chrono::nanoseconds least = std::chrono::hours(1);
    for (int run = 0; run < 5; ++run) {
      const auto start = support::ThreadCpu();
      for (int second = 0; second < 40; ++second) e.SaveChanges();
      least = std::min(least, support::ThreadCpu() - start);
    }
    return least;
  };
  const auto empty = checks();
  const std::string line(qen::kMaxTextLine, 'x');
  for (int i = 0; i < qen::kMaxTextLines; ++i) {
    e.D.ListAliasPrt.Add(line);
    e.D.ListPathFile.Add(line);
    e.AddAlarmLine(line);
    e.AddIzmenLine(line);
  }
  // Each list built and compared would take some milliseconds a check.
  EXPECT_LT(checks(), 3 * empty + std::chrono::milliseconds(20));
}
