#pragma once
// What an emulated station measures through a day: a text file of
// statements, one a line (";" starts a comment, words are separated by
// blanks). Times are "hh:nn" or "hh:nn:ss" of the day the clock starts on;
// hours from 24 on are the following day ("33:40" is 09:40 of the next day).
//
//   clock <dd.mm.yyyy> <hh:nn:ss> <rate>
//       the station's time at the start and how many times faster than real
//       time it runs
//   config <folder>
//       the station's module configuration (tp9171.cfg, tpCom.cfg, the
//       model files), relative to the scenario file: it gives the modules
//
//   t <model> <number> <channel> <time> <value> [<time> <value>]...
//       the temperature (°C) a channel measures
//   i <model> <number> <channel> <time> <value> ...
//       the current (mA) a channel measures
//   p <model> <number> <port> <time> <byte> ...
//       a port's contacts (a byte, "$" hexadecimal allowed)
//     Between two points a value goes linearly from one to the other (a port
//     keeps its byte); two points at one time make a step; before the first
//     point the first value holds, after the last one the last.
//
//   count <model> <number> <channel> <count>
//       the pulse counter of a counter channel at the start
//   pulses <model> <number> <channel> <time> <seconds> <from> [<to>] [, <seconds> <from> [<to>]]...
//       a batch of pulses: it starts at the module's first read at or after
//       <time> once the channel's previous batch has ended, then runs its
//       parts in turn, each <seconds> long with the pulse frequency (Hz)
//       going linearly from <from> to <to> (steady when <to> is left out);
//       every part must make a whole number of pulses. After the batch the
//       channel counts nothing until its next batch.
//
//   silent <line> <from> <to>
//       the modules of a line (COM1..COM4, or board b channel c as "b/c")
//       answer nothing meanwhile
//   garbage <model> <number> <from> <to>
//       the module answers with frames that are garbled on the wire
//
//   end <time>
//       the scenario is over: what it was written for (a report day closed)
//       has happened; the emulator says so
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/DateTime.h"

namespace testsupport {

// A module of the configuration: model code and number, as tpSistem.cfg
// names it.
struct TModuleRef {
  std::string Model;
  int Number = 0;
  auto operator<=>(const TModuleRef&) const = default;
};

// A module's channel and what is measured there ("t", "i", "p").
struct TSignalRef {
  TModuleRef Module;
  int Channel = 0;
  std::string Kind;
  auto operator<=>(const TSignalRef&) const = default;
};

struct TPoint {
  double At;  // seconds since midnight of the start day
  double Value;
};

struct TPulseRun {
  double Seconds;
  double From, To;  // Hz
  // The run's pulses: (From + To) / 2 · Seconds.
  uint64_t Pulses() const;
  // Pulses made within the first `tau` seconds of the run (whole ones only),
  // and the moment of pulse k (1-based, k <= Pulses()) after the run's start.
  uint64_t PulsesWithin(double tau) const;
  double MomentOf(uint64_t k) const;
};

struct TBatch {
  double At;  // earliest start, seconds since midnight of the start day
  std::vector<TPulseRun> Runs;
  uint64_t Pulses() const;
  double Seconds() const;
};

struct TFault {
  enum Kind { Silent, Garbage } What;
  std::string Line;    // Silent
  TModuleRef Module;   // Garbage
  double From, To;     // seconds since midnight of the start day
};

class Scenario {
 public:
  // Throws std::runtime_error naming the file and line of a bad statement.
  static Scenario Load(const std::string& path);
  static Scenario Parse(const std::string& text, const std::string& folder, const std::string& name = "scenario");

  TDateTime Start = 0;
  int StartSecond = 0;  // of the start day
  double Rate = 1;
  std::string ConfigFolder;
  // Seconds since midnight of the start day; below 0 when the scenario names
  // no end.
  double End = -1;

  std::map<TSignalRef, std::vector<TPoint>> Values;
  std::map<TSignalRef, uint32_t> FirstCount;  // kind "pulses"
  std::map<TSignalRef, std::vector<TBatch>> Batches;
  std::vector<TFault> Faults;

  // The value of a signal at a moment; nothing defined gives 0.
  double ValueAt(const TSignalRef& signal, double at) const;
  bool Has(const TSignalRef& signal) const { return Values.count(signal) != 0; }
  // Whether a fault of the kind holds for a module on `line` at the moment.
  bool Faulty(TFault::Kind kind, const TModuleRef& module, const std::string& line, double at) const;

  // Seconds since midnight of the start day of a date-time.
  double SecondsOf(TDateTime t) const;
};

// "hh:nn[:ss]" as seconds, hours past 23 allowed; -1 when it is not one.
double ParseTimeOfDay(const std::string& text);

}  // namespace testsupport
