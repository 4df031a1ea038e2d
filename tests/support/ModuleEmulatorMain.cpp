// Serves emulated modules for manual runs of the station program.
//
//   qen-module-emulator --scenario FILE [--root DIR] [--constants FILE] [-- PROGRAM [ARGS]...]
// emulates the whole station of a scenario (EmulatedStation.h, Scenario.h)
// on its clock, which starts now. With --root the scenario's configuration
// folder is copied to DIR/c/Fel/Lam/CfgQen, the station program's own, and
// QEN_ROOT is DIR. The settings a station program needs are printed, one
// "NAME=value" a line. With a PROGRAM it is started with those settings and
// the emulator ends when it ends (it keeps the data folder of the desktop,
// XDG_DATA_HOME, of its own, so that its registration with the session bus
// leaves the user's alone); --constants then hands every command of
// the file (";" starts a comment) to its automation object (SetStrData) on
// the session bus once it serves, its reals written with the separator of
// the locale. The program ends with the emulator, however the emulator ends.
// Without a program the emulator logs every frame until interrupted. When the
// station's clock reaches the scenario's end, the emulator says so.
//
//   qen-module-emulator [--module ADDR=NAME]... [--routed LINK:ADDR=NAME]...
// serves single modules on a pseudo-terminal (QEN_COM1=...). A NAME that is
// a model code of an emulated model plays that model; for the analog-input
// and temperature models the code may be followed by its counts in
// hexadecimal: Rp8a:400000,200000,0; for the counter models by the pulses
// and ticks each read adds to both channels, in hexadecimal too:
// Rk2h:32,5A052.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/StationClock.h"
#include "tests/support/AnalogModule.h"
#include "tests/support/CounterModule.h"
#include "tests/support/EmulatedStation.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/OutputModules.h"
#include "tests/support/TemperatureModule.h"

extern char** environ;

namespace {

bool ParseModule(const std::string& arg, int& link, int& address, std::string& name) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos) return false;
  name = arg.substr(eq + 1);
  const std::string where = arg.substr(0, eq);
  const size_t colon = where.find(':');
  link = colon == std::string::npos ? 0 : std::atoi(where.substr(0, colon).c_str());
  address = std::atoi(where.substr(colon == std::string::npos ? 0 : colon + 1).c_str());
  return address >= 0 && address <= 15;
}

// "Rp8a:400000,200000,0" as a model with its counts, else an identification.
std::shared_ptr<testsupport::EmulatedModule> MakeModule(const std::string& name) {
  const size_t colon = name.find(':');
  std::vector<uint32_t> counts;
  for (size_t at = colon; at != std::string::npos && at + 1 < name.size(); at = name.find(',', at + 1))
    counts.push_back(static_cast<uint32_t>(std::strtoul(name.c_str() + at + 1, nullptr, 16)));
  if (auto analog = testsupport::AnalogModule::Make(name.substr(0, colon))) {
    analog->SetCounts(std::move(counts));
    return analog;
  }
  if (auto temperature = testsupport::TemperatureModule::Make(name.substr(0, colon))) {
    temperature->SetCounts(1, std::move(counts));
    return temperature;
  }
  if (auto counter = testsupport::CounterModule::Make(name.substr(0, colon))) {
    counts.resize(2, 0);
    for (int channel : {1, 2}) counter->SetCounts(channel, 0, 0, counts[0], counts[1]);
    return counter;
  }
  if (auto output = testsupport::OutputModule::Make(name)) return output;
  return std::make_shared<testsupport::ScriptedModule>(name);
}

void PrintUsage(std::FILE* to, const char* self) {
  std::fprintf(to,
               "usage: %s --scenario FILE [--root DIR] [--constants FILE] [-- PROGRAM [ARGS]...]\n"
               "         a whole emulated station on the scenario's clock; with PROGRAM (the station\n"
               "         program) that program runs against it, --constants then go to its automation\n"
               "         object on the session bus (run under dbus-run-session without a desktop session)\n"
               "       %s [--module ADDR=NAME]... [--routed LINK:ADDR=NAME]...\n"
               "         single modules on a pseudo-terminal\n",
               self, self);
}

void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Blocks SIGINT and SIGTERM for sigwait; a started program gets them as usual.
sigset_t StopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  return stop;
}

int SingleModules(int argc, char** argv) {
  const sigset_t stop = StopSignals();
  testsupport::ModuleEmulator emulator;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    int link = 0, address = 0;
    std::string name;
    if ((option != "--module" && option != "--routed") || !ParseModule(argv[i + 1], link, address, name)) {
      PrintUsage(stderr, argv[0]);
      return 2;
    }
    auto module = MakeModule(name);
    if (option == "--module") emulator.Attach(address, module);
    else emulator.AttachRouted(link, address, module);
  }
  emulator.SetLog(PrintLine);
  PrintLine("QEN_COM1=" + emulator.Device());
  int sig = 0;
  sigwait(&stop, &sig);
  return 0;
}

// The commands of a constants file, their reals written with the separator
// of the locale the station program runs in (the file writes them with ".").
std::vector<std::string> ConstantCommands(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  const char separator = platform::LocaleDecimalSeparator();
  std::vector<std::string> commands;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find(';'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string command, word;
    words >> command;
    while (words >> word) {
      if (platform::ParseReal(word, '.')) std::replace(word.begin(), word.end(), '.', separator);
      command += " " + word;
    }
    commands.push_back(command);
  }
  return commands;
}

// The station program, started with the emulator's settings. The kernel ends
// it with SIGTERM (which it takes as a user's end, saving its files) when the
// emulator ends, whatever ends it; this object ends it when it goes.
class TStationProgram {
 public:
  explicit TStationProgram(std::vector<std::string> argv) {
    const std::string path = Resolve(argv.at(0));
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    sigset_t none;
    sigemptyset(&none);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + argv[0]);
    if (pid_ == 0) {
      // Only calls that are safe after a fork in a program with threads.
      if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execve(path.c_str(), args.data(), environ);
      ::_exit(127);
    }
  }

  ~TStationProgram() {
    if (status_) return;
    ::kill(pid_, SIGTERM);
    // It saves its files on the way out; one that hangs is killed.
    for (int i = 0; i < 200 && !Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!Ended()) {
      ::kill(pid_, SIGKILL);
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }

  TStationProgram(const TStationProgram&) = delete;
  TStationProgram& operator=(const TStationProgram&) = delete;

  pid_t Pid() const { return pid_; }

  // Whether it has ended, without waiting.
  bool Ended() {
    if (status_) return true;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
  }
  // Its exit code, or 128 + the signal that ended it, once Ended().
  int ExitCode() const { return status_.value_or(-1); }

 private:
  // A name without "/" is looked up in PATH, as a shell does.
  static std::string Resolve(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
      const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw std::runtime_error("no program " + name + " in PATH");
  }

  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A folder of the emulator's own for the program's data of the desktop
// (XDG_DATA_HOME): below the day's root when there is one (where a killed
// emulator leaves it among the day's files), else a temporary one; gone
// when the emulator ends. Every plain start of the station program
// registers it with the session bus there; in the user's own folder it
// would replace the user's activation file with one that starts this build.
class TPrivateDataHome {
 public:
  explicit TPrivateDataHome(const std::string& root) {
    if (!root.empty()) {
      path_ = root + "/.emulator-data";
      std::filesystem::create_directories(path_);
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "qen-emulator-data-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder in " + pattern);
    path_ = pattern;
  }
  ~TPrivateDataHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TPrivateDataHome(const TPrivateDataHome&) = delete;
  TPrivateDataHome& operator=(const TPrivateDataHome&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Hands each command to the program's automation object once the program
// serves on the session bus.
void ApplyConstants(const std::vector<std::string>& commands, TStationProgram& program) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = QStringLiteral("Qen.AutoQen");
  for (int i = 0; i < 300 && !bus.interface()->isServiceRegistered(name); ++i) {
    if (program.Ended()) throw std::runtime_error("the station program ended before it served");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  QDBusInterface factory(name, QStringLiteral("/AutoQen"), QStringLiteral("Qen.AutoQenFactory"), bus);
  const QDBusReply<QDBusObjectPath> object = factory.call(QStringLiteral("CreateObject"));
  if (!object.isValid()) throw std::runtime_error("the station program does not serve: " + object.error().message().toStdString());
  QDBusInterface qen(name, object.value().path(), QStringLiteral("Qen.IAutoQen"), bus);
  for (const std::string& command : commands) {
    const QDBusReply<QString> reply = qen.call(QStringLiteral("SetStrData"), QString::fromStdString(command));
    PrintLine(command + " -> " + (reply.isValid() ? reply.value().toStdString() : reply.error().message().toStdString()));
  }
  qen.call(QStringLiteral("Release"));
}

// Says once that the station's clock has passed the scenario's end.
class TEndNotice {
 public:
  TEndNotice(const testsupport::EmulatedStation& station, std::string then)
      : station_(station), then_(std::move(then)) {}

  void Check() {
    const testsupport::Scenario& plan = station_.Plan();
    if (said_ || plan.End < 0 || station_.Seconds() < plan.End) return;
    said_ = true;
    const TDateTime end = plan.Start + (plan.End - plan.StartSecond) / 86400;
    PrintLine("the scenario is over (station time " + platform::FormatDateTime("dd.mm.yyyy hh:nn:ss", end) + "); " + then_);
  }

 private:
  const testsupport::EmulatedStation& station_;
  std::string then_;
  bool said_ = false;
};

int Station(int argc, char** argv) {
  // Before any thread starts (the bus's among them): every thread leaves the
  // stop signals to the one that waits for them.
  const sigset_t stop = StopSignals();
  std::string scenarioFile, root, constantsFile;
  std::vector<std::string> program;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--") {
      program.assign(argv + i + 1, argv + argc);
      break;
    }
    if (i + 1 >= argc) throw std::runtime_error("a value is missing after " + option);
    if (option == "--scenario") scenarioFile = argv[++i];
    else if (option == "--root") root = argv[++i];
    else if (option == "--constants") constantsFile = argv[++i];
    else throw std::runtime_error("unknown option " + option + " (--help shows the usage)");
  }
  const testsupport::Scenario scenario = testsupport::Scenario::Load(scenarioFile);
  // What the constants need is there before anything starts.
  std::vector<std::string> constants;
  if (!constantsFile.empty()) {
    if (program.empty()) throw std::runtime_error("--constants needs the station program after --");
    constants = ConstantCommands(constantsFile);
    if (!QDBusConnection::sessionBus().isConnected())
      throw std::runtime_error(
          "no session bus, which the constants go over to the station program: run the emulator in a desktop "
          "session, or under dbus-run-session");
  }
  namespace fs = std::filesystem;
  std::string socket = (fs::temp_directory_path() / ("qen-boards-" + std::to_string(::getpid()) + ".sock")).string();
  if (!root.empty()) {
    root = fs::absolute(root).string();
    const fs::path cfg = fs::path(root) / "c/Fel/Lam/CfgQen";
    fs::create_directories(cfg);
    for (const auto& entry : fs::directory_iterator(scenario.ConfigFolder))
      fs::copy_file(entry.path(), cfg / entry.path().filename(), fs::copy_options::overwrite_existing);
    socket = root + "/boards.sock";
  }
  testsupport::EmulatedStation station(scenario, socket, platform::UnixNow());
  auto settings = station.Settings();
  if (!root.empty()) settings.emplace_back("QEN_ROOT", root);
  for (const auto& [name, value] : settings) PrintLine(name + "=" + value);
  if (program.empty()) {
    station.SetLog(PrintLine);
    TEndNotice end(station, "Ctrl+C ends the emulator");
    for (;;) {
      end.Check();
      const timespec slice{0, 100 * 1000 * 1000};
      if (sigtimedwait(&stop, nullptr, &slice) > 0) return 0;
    }
  }

  for (const auto& [name, value] : settings) ::setenv(name.c_str(), value.c_str(), 1);
  // The station's folder stays where the user's data folder puts it.
  ::setenv("QEN_ROOT", platform::QenRoot().c_str(), 1);
  const TPrivateDataHome dataHome(root);
  ::setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
  TStationProgram qen(program);
  // A stop signal to the emulator ends the program the way a user would.
  const pid_t pid = qen.Pid();
  std::thread([stop, pid] {
    int sig = 0;
    sigset_t waited = stop;
    if (sigwait(&waited, &sig) == 0) ::kill(pid, sig);
  }).detach();
  if (!constants.empty()) ApplyConstants(constants, qen);
  TEndNotice end(station, "Ctrl+C ends the emulator and the station program");
  while (!qen.Ended()) {
    end.Check();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return qen.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    PrintUsage(stdout, argv[0]);
    return 0;
  }
  const bool scenario = first == "--scenario";
  if (!scenario) return SingleModules(argc, argv);
  QCoreApplication app(argc, argv);
  try {
    return Station(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 2;
  }
}
