// Serves emulated modules for manual runs of the station program.
//
//   qen-module-emulator --scenario FILE [--root DIR] [--constants FILE] [-- PROGRAM [ARGS]...]
// emulates the whole station of a scenario (EmulatedStation.h, Scenario.h)
// on its clock, which starts now. With --root the scenario's configuration
// folder is copied to DIR/c/Fel/Lam/CfgQen, the station program's own, and
// QEN_ROOT is DIR. The settings a station program needs are printed, one
// "NAME=value" a line. With a PROGRAM it is started with those settings and
// the emulator ends when it ends; --constants then hands every command of
// the file (";" starts a comment) to its automation object (SetStrData) once
// it serves, its reals written with the separator of the locale. Without a
// program the emulator logs every frame until interrupted.
//
//   qen-module-emulator [--module ADDR=NAME]... [--routed LINK:ADDR=NAME]...
// serves single modules on a pseudo-terminal (QEN_COM1=...). A NAME that is
// a model code of an emulated model plays that model; for the analog-input
// and temperature models the code may be followed by its counts in
// hexadecimal: Rp8a:400000,200000,0; for the counter models by the pulses
// and ticks each read adds to both channels, in hexadecimal too:
// Rk2h:32,5A052.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Numbers.h"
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
      std::fprintf(stderr,
                   "usage: %s [--module ADDR=NAME]... [--routed LINK:ADDR=NAME]...\n"
                   "       %s --scenario FILE [--root DIR] [--constants FILE] [-- PROGRAM [ARGS]...]\n",
                   argv[0], argv[0]);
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

// Hands each command of the file to the program's automation object once
// the program serves on the session bus.
void ApplyConstants(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  QDBusConnection bus = QDBusConnection::sessionBus();
  const QString name = QStringLiteral("Qen.AutoQen");
  for (int i = 0; i < 300 && !bus.interface()->isServiceRegistered(name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  QDBusInterface factory(name, QStringLiteral("/AutoQen"), QStringLiteral("Qen.AutoQenFactory"), bus);
  const QDBusReply<QDBusObjectPath> object = factory.call(QStringLiteral("CreateObject"));
  if (!object.isValid()) throw std::runtime_error("the station program does not serve: " + object.error().message().toStdString());
  QDBusInterface qen(name, object.value().path(), QStringLiteral("Qen.IAutoQen"), bus);
  // The file writes reals with "."; the program reads them with its own
  // separator, that of the locale both run in.
  const char separator = platform::LocaleDecimalSeparator();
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
    line = command;
    const QDBusReply<QString> reply = qen.call(QStringLiteral("SetStrData"), QString::fromStdString(line));
    PrintLine(line + " -> " + (reply.isValid() ? reply.value().toStdString() : reply.error().message().toStdString()));
  }
  qen.call(QStringLiteral("Release"));
}

int Station(int argc, char** argv) {
  std::string scenarioFile, root, constants;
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
    else if (option == "--constants") constants = argv[++i];
    else throw std::runtime_error("unknown option " + option);
  }
  const testsupport::Scenario scenario = testsupport::Scenario::Load(scenarioFile);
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
  const sigset_t stop = StopSignals();
  testsupport::EmulatedStation station(scenario, socket, platform::UnixNow());
  auto settings = station.Settings();
  if (!root.empty()) settings.emplace_back("QEN_ROOT", root);
  for (const auto& [name, value] : settings) PrintLine(name + "=" + value);
  if (program.empty()) {
    station.SetLog(PrintLine);
    int sig = 0;
    sigwait(&stop, &sig);
    return 0;
  }

  for (const auto& [name, value] : settings) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  for (std::string& a : program) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("cannot start " + program[0]);
  // A stop signal to the emulator ends the program the way a user would.
  std::thread([stop, pid] {
    int sig = 0;
    sigset_t waited = stop;
    if (sigwait(&waited, &sig) == 0) ::kill(pid, sig);
  }).detach();
  if (!constants.empty()) ApplyConstants(constants);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  const bool scenario = argc > 1 && std::string(argv[1]) == "--scenario";
  if (!scenario) return SingleModules(argc, argv);
  QCoreApplication app(argc, argv);
  try {
    return Station(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 2;
  }
}
