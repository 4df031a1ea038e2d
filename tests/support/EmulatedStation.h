#pragma once
// A whole station on emulated modules. The station's module configuration
// gives its lines and modules: each serial port of tpCom.cfg becomes a
// pseudo-terminal, each board of tp9171.cfg a simulated board (of the newer
// generation) whose ports are served on a socket, and each module line of a
// model file a module of that model at its line and address. A scenario
// gives what each module measures on the station's clock, the batches of
// pulses its counters count, and the faults of lines and modules. The
// models emulated so: Rk2h (pulses), Rp2h (an RTD and a current), Rp3h
// (thermocouples), Rp8h (currents), Rs2a (contacts); Rz2c, Rw4a, Rw4j and
// Rw9h take what the station writes to them.
//
// A station program reaches it with Settings() in its environment. The
// modules live as long as this object, so a program may be killed and
// started again meanwhile: the counters count on.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/StationClock.h"
#include "tests/support/Scenario.h"

namespace testsupport {

class BoardPortServer;
class BoardSimulator;
class SimulatedBoard;
class EmulatedModule;
class ModuleEmulator;

class EmulatedStation {
 public:
  // The scenario's clock starts at the real moment `origin` (UnixNow()
  // seconds); the boards are served at `socketPath`.
  EmulatedStation(Scenario scenario, const std::string& socketPath, double origin);
  // On another clock than the scenario's.
  EmulatedStation(Scenario scenario, const std::string& socketPath, const platform::TStationClock& clock);
  ~EmulatedStation();
  EmulatedStation(const EmulatedStation&) = delete;
  EmulatedStation& operator=(const EmulatedStation&) = delete;

  const Scenario& Plan() const { return scenario_; }
  const platform::TStationClock& Clock() const { return clock_; }
  // The station's time now, as seconds since midnight of the start day.
  double Seconds() const;

  // QEN_COMn of each serial port, QEN_BOARD_PORTS when there are boards,
  // and QEN_CLOCK.
  std::vector<std::pair<std::string, std::string>> Settings() const;

  // The reads of a counter channel that were answered, oldest first: the
  // moment, the pulses counted from the start up to it and the moment of the
  // last of them (its edge).
  struct TRead {
    double At;
    uint64_t Pulses;
    double Edge;
  };
  std::vector<TRead> Reads(const TModuleRef& module, int channel) const;
  // The moments the batches of a counter channel started, in order.
  std::vector<double> BatchStarts(const TModuleRef& module, int channel) const;

  // A line for every frame on every line, for manual runs.
  void SetLog(std::function<void(const std::string&)> log);

  class TPulseChannel;

 private:
  struct TCfgModule;
  void Build();
  std::shared_ptr<ModuleEmulator> LineOf(int com, std::string& name);
  std::shared_ptr<EmulatedModule> Make(const TCfgModule& m, const std::string& line);

  Scenario scenario_;
  platform::TStationClock clock_;
  std::string socketPath_;
  std::map<int, std::shared_ptr<ModuleEmulator>> serial_;  // by COM number
  std::shared_ptr<BoardSimulator> boards_;
  std::map<int, SimulatedBoard*> boardsAt_;                 // by position 1..4 in tp9171.cfg
  std::map<int, std::shared_ptr<ModuleEmulator>> boardLines_;  // by COM column 5..20
  std::unique_ptr<BoardPortServer> portServer_;
  std::map<std::pair<TModuleRef, int>, std::shared_ptr<TPulseChannel>> pulses_;
};

}  // namespace testsupport
