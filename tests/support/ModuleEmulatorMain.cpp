// Serves the module emulator on a pseudo-terminal for manual runs:
//   qen-module-emulator [--module ADDR=NAME]... [--routed LINK:ADDR=NAME]...
// prints the terminal to give the program (QEN_COM1=...), then logs every
// frame received and sent until interrupted. A NAME that is a model code of
// an emulated model plays that model; for the analog-input and temperature
// models the code may be followed by its counts in hexadecimal:
// Rp8a:400000,200000,0; for the counter models by the pulses and ticks each
// read adds to both channels, in hexadecimal too: Rk2h:32,5A052.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/AnalogModule.h"
#include "tests/support/CounterModule.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/OutputModules.h"
#include "tests/support/TemperatureModule.h"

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

}  // namespace

int main(int argc, char** argv) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  testsupport::ModuleEmulator emulator;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    int link = 0, address = 0;
    std::string name;
    if ((option != "--module" && option != "--routed") || !ParseModule(argv[i + 1], link, address, name)) {
      std::fprintf(stderr, "usage: %s [--module ADDR=NAME]... [--routed LINK:ADDR=NAME]...\n", argv[0]);
      return 2;
    }
    auto module = MakeModule(name);
    if (option == "--module") emulator.Attach(address, module);
    else emulator.AttachRouted(link, address, module);
  }
  emulator.SetLog([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  std::printf("QEN_COM1=%s\n", emulator.Device().c_str());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&stop, &sig);
  return 0;
}
