// Where the station's files land: the commands that name a path, run with
// the station's root as the working folder as the program runs, over stored
// files some of which are links that lead nowhere, and over a folder list
// file the input writes; and the saves of the engine under a file-size
// limit, with its files faulted between the once-a-second saves. Both check
// where files land, not only that nothing crashes: nothing is written
// outside the root (the tree around it is compared whole, and a write
// there is refused by the command itself, not left to the sandbox to
// refuse), no folder of the folder list or of the module line lies outside
// it, no file the station keeps is replaced by a command, no link that
// leads nowhere gets a file made where it points, and what was acknowledged
// is on disk once the faults end.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/FileNames.h"
#include "engine/QenCalcA.h"
#include "engine/WordHelpers.h"
#include "exchange/FelLam.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

const TDateTime kStart = platform::EncodeDateTime(2026, 1, 15, 10, 59, 58);
constexpr char kCfgFolder[] = "c:\\Fel\\Lam\\CfgQen\\";

// The station's state files, which the commands may never replace.
const char* const kStateFiles[] = {qen::kQenConstBin,    qen::kQenOtchetBin,   qen::kQenRepDataBin,
                                   qen::kExtCnstBin,     qen::kQenIzmenBin,    qen::kQenAlarmBin,
                                   qen::kQenPathFileTxt, qen::kQenAliasPrtTxt, "c:\\Fel\\Qen\\QenRepData.sum"};

// One engine and one module-line front end for every input, as the
// program has them.
struct TStationRig {
  TStationRig() : Engine(nullptr, [this] { return Now; }), Pristine(Engine.D) {
    Engine.OnCommandRefused = [this](QObject*, const std::string&) { ++Refusals; };
  }

  // The engine as constructed, its files saved once, the working folder the
  // root (as the program's is).
  TQenCalcA& Reset() {
    ClearSandbox();
    fs::current_path(platform::QenRoot());
    Engine.D = Pristine;
    Now = kStart;
    Engine.SaveAllCst();
    return Engine;
  }

  TDateTime Now = kStart;
  TQenCalcA Engine;
  const TQenState Pristine;
  std::unique_ptr<TFelLam> Lam;
  int Refusals = 0;  // the commands the engine refused and said so
};

TStationRig& Rig() {
  Sandbox();
  EnsureApplication();
  static TStationRig rig;
  return rig;
}

// A link that leads nowhere in place of a stored file, pointing outside the
// root: the first byte's bits pick which of the state files get one. The
// links with where they point.
std::vector<std::pair<std::string, std::string>> PlantDanglingLinks(uint8_t which) {
  std::vector<std::pair<std::string, std::string>> planted;
  const std::string nowhere = Sandbox() + "/home/gone";
  for (std::size_t i = 0; i < std::size(kStateFiles) && i < 8; ++i) {
    if ((which >> i & 1) == 0) continue;
    const std::string path = platform::MapPath(kStateFiles[i]);
    fs::remove(path);
    const std::string target = nowhere + "/" + fs::path(path).filename().string();
    fs::create_symlink(target, path);
    planted.emplace_back(path, target);
  }
  return planted;
}

// The command words that name a path, picked by a part's first byte (its
// remainder by 5); the rest of the part is the path (and for the folder
// lists, the line before it). The fifth pick is no command: the rest of the
// part becomes the text of kListFile in the working folder, for
// "LoadPathFile" to read.
const char* const kPathCommands[] = {"SaveConst ", "LoadPathFile ", "SetStrPathFile ", "SetPathCfg "};
constexpr std::size_t kListPick = std::size(kPathCommands);
constexpr char kListFile[] = "list.txt";

// Whether a path lands below the root: its place on this machine, with the
// links on the way followed, is the root's or below it.
bool LandsBelowRoot(const std::string& windowsPath) {
  const std::string root = platform::WritePlace(platform::QenRoot());
  const std::string place = platform::WritePlace(platform::MapPath(windowsPath));
  return place == root || place.starts_with(root + "/");
}

// Every folder of the folder list lies below the root.
bool FoldersBelowRoot(const platform::TStringList& folders) {
  for (const std::string& folder : folders.Lines())
    if (!folder.empty() && !LandsBelowRoot(folder)) return false;
  return true;
}

}  // namespace

int PathCommands(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TStationRig& rig = Rig();
  TQenCalcA& e = rig.Reset();
  // The module line as at a start, on its own folder.
  rig.Lam = std::make_unique<TFelLam>();
  rig.Lam->ExecSet(std::string("SetPathCfg ") + kCfgFolder);
  const auto planted = PlantDanglingLinks(data[0]);
  std::map<std::string, std::string> kept;
  for (const char* file : kStateFiles) {
    const std::string path = platform::MapPath(file);
    if (fs::is_regular_file(fs::symlink_status(path))) kept[path] = ReadAll(path);
  }
  const auto outside = OutsideRoot();
  for (const std::string& part : Parts(data + 1, size - 1, 16)) {
    if (part.empty()) continue;
    const std::size_t pick = static_cast<uint8_t>(part[0]) % (kListPick + 1);
    if (pick == kListPick) {
      platform::WriteFileWhole(kListFile, part.substr(1));
      continue;
    }
    const std::string command = kPathCommands[pick] + part.substr(1);
    const int refusals = rig.Refusals;
    std::string reply;
    try {
      if (command.starts_with("SetPathCfg ")) {
        rig.Lam->ExecSet(command);
        // What the module line writes into its folder, it writes there now.
        rig.Lam->SaveCfg();
        Check(rig.Lam->PathCfg().empty() || LandsBelowRoot(rig.Lam->PathCfg()),
              "the module line's folder lies outside the station's root");
      } else {
        reply = e.SetStrData(command);
      }
    } catch (const std::exception&) {
      // "LoadPathFile" of a file that cannot be read: the call's failure.
    }
    // A file outside the root is refused by the command, and said so; a
    // write that only the sandbox stopped would land there on a station.
    const std::string file = ExtractFields(command, 2, 1);
    if (command.starts_with("SaveConst ") && !file.empty() && !LandsBelowRoot(file))
      Check(reply == "0" && rig.Refusals > refusals, "a write outside the station's root was not refused");
    Check(FoldersBelowRoot(e.D.ListPathFile), "a folder of the folder list lies outside the station's root");
  }
  DrainEvents();
  rig.Lam.reset();
  Check(OutsideRoot() == outside, "a command wrote outside the station's root");
  for (const auto& [path, bytes] : kept)
    Check(fs::is_regular_file(fs::symlink_status(path)) && ReadAll(path) == bytes,
          "a command replaced a file the station keeps");
  // Only the constants file may be written in place of its link (the link
  // replaced where it stands); where a link points nothing is ever made.
  for (const auto& [link, target] : planted) {
    Check(!fs::exists(fs::symlink_status(target)), "a file made where a link that leads nowhere points");
    Check(fs::is_symlink(fs::symlink_status(link)) || link == platform::MapPath(qen::kQenConstBin),
          "a command replaced a link that leads nowhere in place of a file the station keeps");
  }
  return 0;
}

namespace {

// The process's file-size limit for the steps of one input, lifted again
// however the input ends (libFuzzer writes its findings after it).
class TSizeLimit {
 public:
  TSizeLimit() { ::getrlimit(RLIMIT_FSIZE, &before_); }
  ~TSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before_); }
  TSizeLimit(const TSizeLimit&) = delete;
  TSizeLimit& operator=(const TSizeLimit&) = delete;

  void Set(rlim_t bytes) {
    rlimit limit = before_;
    limit.rlim_cur = std::min(bytes, before_.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  void Lift() { ::setrlimit(RLIMIT_FSIZE, &before_); }

 private:
  rlimit before_{};
};

// A fault of a stored file between saves, picked by a step's byte.
void Fault(const std::string& path, uint8_t how) {
  std::error_code ec;
  switch (how % 4) {
    case 0:
      fs::remove(path, ec);
      break;
    case 1:  // a folder in its place
      fs::remove(path, ec);
      fs::create_directory(path, ec);
      break;
    case 2:  // a link that leads nowhere
      fs::remove(path, ec);
      fs::create_symlink(Sandbox() + "/home/gone/" + fs::path(path).filename().string(), path, ec);
      break;
    default:  // back as a plain missing file
      fs::remove_all(path, ec);
      break;
  }
}

}  // namespace

int Saves(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TStationRig& rig = Rig();
  TQenCalcA& e = rig.Reset();
  e.LoadAllCst();
  TSizeLimit limit;
  int station = e.GetCstSum(0);
  // Steps of two bytes: what, and with what.
  for (std::size_t i = 0; i + 1 < size && i < 128; i += 2) {
    const uint8_t what = data[i], arg = data[i + 1];
    switch (what % 6) {
      case 0:  // a limit between 0 and 510 kB, below the rings and above
        limit.Set(static_cast<rlim_t>(arg) * 2000);
        break;
      case 1:
        limit.Lift();
        break;
      case 2:
        Fault(platform::MapPath(kStateFiles[arg % std::size(kStateFiles)]), arg / std::size(kStateFiles));
        break;
      case 3:  // a change the operator acknowledges
        e.SetStrData("SetCstSum 0 " + std::to_string(arg));
        station = e.GetCstSum(0);
        break;
      case 4:  // the once-a-second save
        rig.Now += 1.0 / 86400;
        e.SaveChanges();
        break;
      default:  // a cycle some minutes on: the hour closes, the rings are written
        rig.Now += arg / 1440.0;
        e.SetStrOutData("");
        DrainEvents();
        break;
    }
  }
  // The faults end: the next save writes what was acknowledged, and a start
  // reads it back.
  limit.Lift();
  for (const char* file : kStateFiles) {
    std::error_code ec;
    const std::string path = platform::MapPath(file);
    if (fs::is_directory(fs::symlink_status(path)) || fs::is_symlink(fs::symlink_status(path))) fs::remove_all(path, ec);
  }
  e.SaveChanges();
  e.D = rig.Pristine;
  e.LoadConst(qen::kQenConstBin);
  Check(e.GetCstSum(0) == station, "an acknowledged change is not on disk once the faults ended");
  return 0;
}

}  // namespace fuzz
