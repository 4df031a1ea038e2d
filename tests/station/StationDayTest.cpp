// The station as its commissioning engineer tests it before it goes live:
// the real station program against a whole emulated station (the sample
// station of tests/station/day: its module configuration, its scenario and
// its constants), over pseudo-terminals and a simulated link board, on a
// station clock fast enough to pass a report day in under two minutes.
//
// Two stations run the same day side by side, each with folders, a bus and
// modules of its own. One runs undisturbed: its day, its hours, report
// cycles and shifts, its alarm lines and report files are checked against
// what the scenario defines, computed here from the scenario with the oil
// correction factors. The other is killed in the afternoon and started
// again: its day must equal the undisturbed one's but for what a kill may
// cost under the configured counter mode. A third run holds one station up
// now and then, as a loaded machine does: its day must be the scenario's.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/AutomationClass.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "platform/StationClock.h"
#include "tests/support/AutoClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EmulatedStation.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Scenario.h"
#include "tests/support/TestEnv.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::string kDay = QEN_STATION_DAY_DIR;

constexpr double kHour = 3600;
// The report day: from 10:00 to 10:00 of the next day, as the constants set it.
constexpr double kDayStart = 10 * kHour;
constexpr double kDayEnd = 34 * kHour;
// The station is killed at 17:05, away from the day's events and from an
// hour's close.
constexpr double kKillAt = 17 * kHour + 5 * 60;
// The station programs serve before 09:00, ahead of the day.
constexpr double kStartedBy = 9 * kHour;
// The slots of the hour ring of a new station: three days of hours.
constexpr int kHourSlots = 73;

// ---- What the station's files say -------------------------------------------------------------

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  return w;
}

double Number(const std::string& text) {
  const auto v = platform::ParseReal(text, '.');
  if (!v) ADD_FAILURE() << "not a number: \"" << text << "\"";
  return v.value_or(0);
}

// A named value of tpSistem.cfg: the module of its section and its fields
// (channel, kind, scale bounds).
struct TMapped {
  TModuleRef Module;
  std::vector<std::string> Fields;
};

std::optional<TMapped> MappingOf(const std::vector<std::string>& cfg, const std::string& name) {
  TModuleRef head;
  bool inSection = false, atHead = false;
  for (const std::string& line : cfg) {
    if (line == "[") {
      inSection = atHead = true;
    } else if (line == "]") {
      inSection = false;
    } else if (inSection && atHead) {
      const auto w = Words(line);
      head = {w.at(0), std::stoi(w.at(1))};
      atHead = false;
    } else if (inSection && line.compare(0, name.size() + 1, name + "=") == 0) {
      return TMapped{head, Words(line.substr(name.size() + 1))};
    }
  }
  return std::nullopt;
}

// The value of the first constants command that starts with `command`.
double Constant(const std::vector<std::string>& constants, const std::string& command) {
  for (const std::string& line : constants)
    if (line.compare(0, command.size() + 1, command + " ") == 0) return Number(Words(line).back());
  ADD_FAILURE() << "no constant " << command;
  return 0;
}

// ---- The day as the scenario defines it ---------------------------------------------------------

struct TTotals {
  double V = 0, V20 = 0, M = 0;
};

// How the module line hands values on: a driver's fixed decimals, then the
// mapping's twelve significant digits.
double Rounded(double v, int decimals) { return std::round(v * std::pow(10.0, decimals)) / std::pow(10.0, decimals); }
double G12(double v) { return Number(platform::FormatG12(v, '.')); }

// A scaled mapping value: Y1 + (x - X1) / (X2 - X1) * (Y2 - Y1).
double Scaled(const TMapped& m, double x) {
  const double x1 = Number(m.Fields.at(2)), x2 = Number(m.Fields.at(3)), y1 = Number(m.Fields.at(4)),
               y2 = Number(m.Fields.at(5));
  return G12(y1 + (std::max(x, x1) - x1) / (x2 - x1) * (y2 - y1));
}

// The oil's correction factors for temperature and pressure, as the
// metering standard writes them (density at 20 °C in kg/m³, °C, MPa), in
// the extended precision the station computes them in. Written out here so
// that the expected day does not lean on the station's own code.
long double Ctl(long double rho20, long double t) {
  const long double beta = 613.9723L / (rho20 * rho20), dt = t - 20;
  return std::exp(-beta * dt * (1 + 0.8L * beta * dt));
}
long double Cpl(long double rho20, long double t, long double p) {
  const long double r = 1e6L / (rho20 * rho20);
  const long double f = std::exp(-1.6208L + 0.00021592L * t + 0.87096L * r + 0.0042092L * t * r);
  return 1 / (1 - f * (10 * p) * 0.0001L);
}

// The pulses of a counter that no cycle takes, between its reads from
// `from` up to `to`: pulses that took under 0.1 s, or came slower than 5 Hz,
// are a line that does not flow, though the counter's baseline moves past
// them. A batch that stops at full rate just after a read ends so. They took
// the time from the last edge the read before saw, or from that read where
// the edges stood still before them.
double Uncounted(const std::vector<EmulatedStation::TRead>& reads, double from, double to) {
  double pulses = 0;
  for (size_t r = 1; r < reads.size(); ++r) {
    const EmulatedStation::TRead &before = reads[r - 1], &read = reads[r];
    const double n = static_cast<double>(read.Pulses - before.Pulses);
    const double took = std::min(read.Edge - before.Edge, read.At - before.At);
    if (before.At >= from && before.At < to && n > 0 && (took < 0.1 || n / took < 5)) pulses += n;
  }
  return pulses;
}

class TDayPlan {
 public:
  TDayPlan(const Scenario& plan, const std::vector<std::string>& sistem, const std::vector<std::string>& constants)
      : plan_(plan), sistem_(sistem), constants_(constants) {
    lines_ = static_cast<int>(Constant(constants, "SetCstSum 1"));
    control_ = static_cast<int>(Constant(constants, "SetCstSum 2"));
  }

  int Lines() const { return lines_; }
  int ControlLine() const { return control_; }

  TMapped Mapped(const std::string& name) const {
    const auto m = MappingOf(sistem_, name);
    if (!m) ADD_FAILURE() << name << " is not mapped";
    return m.value_or(TMapped{});
  }
  TSignalRef Signal(const std::string& name, const char* kind) const {
    const TMapped m = Mapped(name);
    return {m.Module, std::stoi(m.Fields.at(0)), kind};
  }
  double K(int line) const { return Constant(constants_, "SetKoefTpr " + std::to_string(line - 1) + " 0 4"); }

  // The names of the temperatures the modules read (kind Tx).
  std::vector<std::string> Temperatures() const {
    std::vector<std::string> names;
    for (const std::string& line : sistem_) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos || line[0] == ';') continue;
      const auto fields = Words(line.substr(eq + 1));
      if (fields.size() > 1 && fields[1] == "Tx") names.push_back(line.substr(0, eq));
    }
    return names;
  }

  // Whether a signal has kept its value for the ten minutes up to `at`.
  bool SteadyBefore(const TSignalRef& s, double at) const {
    const std::vector<TPoint>& points = plan_.Values.at(s);
    return std::none_of(points.begin(), points.end(), [at](const TPoint& p) { return p.At > at - 600 && p.At <= at; });
  }

  // A signal that keeps its value from `from` to `to`, and that value.
  double Steady(const TSignalRef& s, double from, double to) const {
    const double v = plan_.ValueAt(s, from);
    for (const TPoint& p : plan_.Values.at(s)) {
      if (p.At >= from && p.At <= to) {
        EXPECT_EQ(p.Value, v) << s.Module.Model << " " << s.Module.Number << " changes";
      }
    }
    EXPECT_EQ(plan_.ValueAt(s, to), v);
    return v;
  }

  // Density at 20 °C of densitometer A over the day: its frequency (the
  // driver's four decimals), its temperature and the station's pressure.
  double Density20() const {
    const TSignalRef f = Signal("DT1_F", "pulses");
    const auto& runs = plan_.Batches.at(f).front().Runs;
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().From, runs.front().To);
    const double period = 1e6 / Rounded(runs.front().From, 4);
    const double t = Rounded(Steady(Signal("DTE1", "t"), kDayStart, kDayEnd), 3);
    const double p = Scaled(Mapped("PT"), Rounded(Steady(Signal("PT", "i"), kDayStart, kDayEnd), 3));
    auto k = [&](int i) { return Constant(constants_, "SetKoefDns 0 " + std::to_string(i)); };
    const double d = k(0) + k(1) * period + k(2) * period * period;
    const double dt = d * (1 + k(3) * (t - 20)) + k(4) * (t - 20);
    const double bar = 10 * p;
    double rho = dt * (1 + (k(5) + k(6) * bar) * bar) + (k(7) + k(8) * bar) * bar;
    rho = std::clamp(rho, Constant(constants_, "SetAlarmCom 10"), Constant(constants_, "SetAlarmCom 9"));
    const double s = std::clamp(rho, 600.0, 1000.0);
    double r = s / static_cast<double>(Cpl(s, t, p) * Ctl(s, t));
    for (int i = 0; i < 4; ++i) r = s / static_cast<double>(Cpl(r, t, p) * Ctl(r, t));
    return r;
  }

  // A line's volume, volume at 20 °C and mass over the batches its counter
  // counted, each at the temperature and pressure it ran at.
  TTotals Line(int line, const EmulatedStation& station) const {
    const std::string n = std::to_string(line);
    const TSignalRef counter = Signal("FE" + n + "_N", "pulses");
    const TSignalRef t = Signal("TT" + n, "t");
    const TSignalRef i = Signal("PT" + n, "i");
    const TMapped scale = Mapped("PT" + n);
    const std::vector<TBatch>& batches = plan_.Batches.at(counter);
    const std::vector<double> starts = station.BatchStarts(counter.Module, counter.Channel);
    const std::vector<EmulatedStation::TRead> reads = station.Reads(counter.Module, counter.Channel);
    EXPECT_EQ(starts.size(), batches.size()) << "line " << line;
    const double rho20 = Density20();
    TTotals sum;
    for (size_t b = 0; b < std::min(starts.size(), batches.size()); ++b) {
      const double from = starts[b], to = starts[b] + batches[b].Seconds();
      EXPECT_GE(from, kDayStart);
      EXPECT_LE(to, kDayEnd) << "line " << line << ": batch " << b + 1 << " runs beyond the day";
      const double tb = Rounded(Steady(t, from, to), 3);
      const double pb = Scaled(scale, Rounded(Steady(i, from, to), 3));
      const double v = (static_cast<double>(batches[b].Pulses()) - Uncounted(reads, from, to)) / K(line);
      const long double factor = Cpl(rho20, tb, pb) * Ctl(rho20, tb);
      sum.V += v;
      sum.V20 += static_cast<double>(factor * v);
      sum.M += static_cast<double>(v * (rho20 * factor) / 1000);
    }
    return sum;
  }

 private:
  const Scenario& plan_;
  std::vector<std::string> sistem_;
  std::vector<std::string> constants_;
  int lines_ = 0;
  int control_ = 0;
};

// ---- One station -----------------------------------------------------------------------------

// A station program with its folders, its bus, its emulated modules and an
// automation client. The environment of this test process is shared by
// both stations: each sets its own before it starts a program.
class TStationRun {
 public:
  TStationRun(const std::string& dir, const Scenario& plan) : plan_(plan), dir_(dir), root_(dir + "/root") {
    fs::create_directories(root_ + "/c/Fel/Lam/CfgQen");
    fs::create_directories(dir_ + "/data");
    fs::create_directories(dir_ + "/run");
    fs::permissions(dir_ + "/run", fs::perms::owner_all, fs::perm_options::replace);
    for (const auto& entry : fs::directory_iterator(plan.ConfigFolder))
      fs::copy_file(entry.path(), root_ + "/c/Fel/Lam/CfgQen/" + entry.path().filename().string());
    Enter();
    bus_ = std::make_unique<PrivateBus>(dir_);
    address_ = bus_->Address();
  }

  ~TStationRun() {
    client_.reset();
    if (qen_) {
      qen_->Kill(SIGTERM);
      qen_->Wait();
    }
  }

  // The station's modules, on a clock of their own.
  void Emulate(const platform::TStationClock& clock) {
    station_.reset();
    station_ = std::make_unique<EmulatedStation>(plan_, dir_ + "/boards.sock", clock);
  }

  const EmulatedStation& Station() const { return *station_; }
  double Seconds() const { return station_->Seconds(); }
  std::string File(const std::string& relative) const { return root_ + "/" + relative; }

  // Starts the station program; Connect waits until it serves.
  void Launch() {
    Enter();
    launched_ = platform::UnixNow();
    qen_ = std::make_unique<ChildProcess>(std::vector<std::string>{QEN_PROGRAM_PATH});
  }
  void Connect() {
    Enter();
    client_ = std::make_unique<AutoClient>(platform::kAutoQen);
    ASSERT_EQ(client_->Call("wait-owned"), "owned");
    ASSERT_TRUE(client_->Call("create").starts_with("object "));
    startSeconds_ = platform::UnixNow() - launched_;
  }
  // Real seconds from the last launch until the program served: what a
  // start takes on this machine now.
  double StartSeconds() const { return startSeconds_; }

  // The program ends the way a user ends it, saving its files.
  void Quit() {
    client_.reset();
    qen_->Kill(SIGTERM);
    EXPECT_EQ(qen_->Wait(), 0);
    qen_.reset();
  }

  // The program ends at once, without a save.
  void Kill() {
    client_.reset();
    qen_->Kill(SIGKILL);
    EXPECT_EQ(qen_->Wait(), 128 + SIGKILL);
    qen_.reset();
  }

  // The program stands still for `span`, as a machine that stops it for a
  // moment (a heavy load, a debugger, a suspended virtual machine) does:
  // whatever it was doing, a module exchange included, goes on afterwards.
  void HoldUp(std::chrono::milliseconds span) {
    qen_->Kill(SIGSTOP);
    std::this_thread::sleep_for(span);
    qen_->Kill(SIGCONT);
  }

  std::string Get(const std::string& cmd) { return Reply(client_->Call("get " + cmd)); }

  // The named values of the packet the engine received last, by name.
  std::map<std::string, std::string> Received() {
    std::map<std::string, std::string> values;
    std::istringstream in(Get("GetListRecieve"));
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      const size_t eq = l.find('=');
      if (eq != std::string::npos) values[l.substr(0, eq)] = l.substr(eq + 1);
    }
    return values;
  }
  std::string Set(const std::string& cmd) { return Reply(client_->Call("set " + cmd)); }

  // The records of a report range for a report line: date, time and eleven
  // values each, by their time stamp, slot 0 (the open period) left out.
  // The hour ring has no range block: its slots are read one by one, up to
  // the ring's end, and a record that moved on to the next slot meanwhile is
  // read once. An hour closes every four seconds: a slow machine reads the
  // hours of a day while the ring moves on by a day or more.
  struct TSlot {
    std::string Date, Time;
    std::vector<double> Values;
  };
  std::map<std::string, TSlot> Range(int line, int range) {
    const std::string l = std::to_string(line), r = std::to_string(range);
    std::string reply;
    if (range != 7) reply = Get("GetRepData " + l + " " + r);
    for (int slot = 1; range == 7 && slot < kHourSlots; ++slot) reply += Get("GetRepData " + l + " 7 " + std::to_string(slot));
    std::map<std::string, TSlot> records;
    std::istringstream in(reply);
    const std::regex head("RepData_Prbr\\d+_Razd\\d+_Page(\\d+):");
    std::smatch m;
    auto next = [&in] {
      std::string v;
      std::getline(in, v);
      if (!v.empty() && v.back() == '\r') v.pop_back();
      return v;
    };
    while (in) {
      const std::string h = next();
      if (!std::regex_match(h, m, head)) continue;
      TSlot record;
      record.Date = next();
      record.Time = next();
      for (int c = 0; c < 11; ++c) record.Values.push_back(Number(next()));
      if (m[1] != "0") records[record.Date.substr(6) + record.Date.substr(3, 2) + record.Date.substr(0, 2) + record.Time] = record;
    }
    return records;
  }

  // The alarm lines seen so far.
  void CollectAlarms() {
    std::istringstream in(Get("GetListAlarm"));
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l != "ListAlarm:" && l != "EndListAlarm") alarms_.insert(l);
    }
  }
  const std::set<std::string>& Alarms() const { return alarms_; }

 private:
  // This station's environment for the programs started next.
  void Enter() const {
    ::setenv("QEN_ROOT", root_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
    ::setenv("HOME", dir_.c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    if (!address_.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    if (station_)
      for (const auto& [name, value] : station_->Settings()) ::setenv(name.c_str(), value.c_str(), 1);
  }

  static std::string Reply(const std::string& line) {
    if (!line.starts_with("reply ")) {
      ADD_FAILURE() << line;
      return {};
    }
    std::string text = line.substr(6);
    for (size_t at = 0; (at = text.find('\\', at)) != std::string::npos; ++at)
      if (at + 1 < text.size() && (text[at + 1] == 'r' || text[at + 1] == 'n'))
        text.replace(at, 2, text[at + 1] == 'r' ? "\r" : "\n");
    return text;
  }

  const Scenario& plan_;
  std::string dir_, root_, address_;
  std::unique_ptr<EmulatedStation> station_;
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<ChildProcess> qen_;
  std::unique_ptr<AutoClient> client_;
  std::set<std::string> alarms_;
  double launched_ = 0, startSeconds_ = 0;
};

// "hh:nn:ss" of an alarm line's stamp on `date` as seconds of the start day.
std::vector<double> Stamps(const std::set<std::string>& alarms, const std::string& text, const std::string& date) {
  std::vector<double> at;
  for (const std::string& line : alarms)
    if (line.starts_with(text + "  " + date + " ")) at.push_back(ParseTimeOfDay(line.substr(text.size() + 2 + date.size() + 1)));
  std::sort(at.begin(), at.end());
  return at;
}

void ExpectNear(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-9 + 1e-9) << what;
}

std::vector<std::string> Commands(const std::string& path) {
  std::vector<std::string> commands;
  for (std::string line : FileLines(path)) {
    line = line.substr(0, line.find(';'));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) commands.push_back(line);
  }
  return commands;
}

// The two stations through the day, and what is checked after it.
class StationDay : public testing::Test {
 protected:
  // Commissioning: the constants are entered an hour before the scenario
  // starts, on a clock that runs as fast as real time, and kept.
  void Commission(const std::vector<TStationRun*>& stations) {
    const platform::TStationClock commissioning(plan.Start - 1.0 / 24, 1, platform::UnixNow());
    for (TStationRun* s : stations) {
      s->Emulate(commissioning);
      s->Launch();
    }
    for (TStationRun* s : stations) {
      ASSERT_NO_FATAL_FAILURE(s->Connect());
      for (const std::string& cmd : constants) EXPECT_NE(s->Set(cmd), "") << cmd;
      s->Quit();
    }
  }

  // The day: both stations keep one clock, which reaches 09:00, ahead of the
  // day, no sooner than three times the longest start of the commissioning
  // after the programs have started. Meanwhile the alarm lines as they come,
  // and the kill.
  void RunTheDay() {
    const double started = std::max(steady.StartSeconds(), killed.StartSeconds());
    const double ahead = std::max(1.0, 3 * started - (kStartedBy - plan.SecondsOf(plan.Start)) / plan.Rate);
    const platform::TStationClock clock(plan.Start, plan.Rate, platform::UnixNow() + ahead);
    for (TStationRun* s : {&steady, &killed}) {
      s->Emulate(clock);
      s->Launch();
    }
    for (TStationRun* s : {&steady, &killed}) ASSERT_NO_FATAL_FAILURE(s->Connect());
    ASSERT_LT(steady.Seconds(), kStartedBy) << "the stations started too late for the day";
    while (steady.Seconds() <= kDayEnd + 10 * 60) {
      if (!killedAt && steady.Seconds() >= kKillAt) {
        killed.Kill();
        killedAt = killed.Seconds();
        killed.Launch();
        ASSERT_NO_FATAL_FAILURE(killed.Connect());
      }
      steady.CollectAlarms();
      killed.CollectAlarms();
      received.emplace_back(steady.Seconds(), steady.Received());
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    // The day closes in the first poll cycle after 10:00, which a loaded
    // machine delays.
    for (TStationRun* s : {&steady, &killed}) {
      ASSERT_TRUE(Await([s] { return s->Get("GetRepDT 4 1").substr(0, 10) == "15.03.2024"; }))
          << "the report day has not closed";
      s->CollectAlarms();
    }
    // The records as the day left them, before later ones push them on:
    // the hours first, whose ring moves on fastest.
    for (int n = 0; n <= day.Lines(); ++n) records[{n, 7}] = steady.Range(n, 7);
    for (int n = 0; n <= day.Lines(); ++n) {
      for (int range : {4, 2, 3}) records[{n, range}] = steady.Range(n, range);
      days[n] = DayOf(records[{n, 4}]);
      killedDays[n] = DayOf(killed.Range(n, 4));
    }
  }

  // The day of one station held up now and then: a stop of 0.3 to 1 s (up
  // to 15 minutes of the station's time) after each 0.5 to 3 s of running,
  // at moments a fixed seed picks, so a run can be repeated.
  void RunTheDayHeldUp() {
    const platform::TStationClock clock(plan.Start, plan.Rate, platform::UnixNow() + 1);
    steady.Emulate(clock);
    steady.Launch();
    ASSERT_NO_FATAL_FAILURE(steady.Connect());
    std::mt19937 random(52);
    std::uniform_int_distribution<int> running(500, 3000), held(300, 1000);
    size_t holds = 0;
    while (steady.Seconds() <= kDayEnd + 10 * 60) {
      std::this_thread::sleep_for(std::chrono::milliseconds(running(random)));
      steady.HoldUp(std::chrono::milliseconds(held(random)));
      ++holds;
    }
    std::cout << "The station was held up " << holds << " times\n";
    ASSERT_EQ(steady.Get("GetRepDT 4 1").substr(0, 10), "15.03.2024") << "the report day has not closed";
    for (int n = 0; n <= day.Lines(); ++n) days[n] = DayOf(steady.Range(n, 4));
  }

  // The day record of a day ring: the one closed at 10:00 of 15.03.
  static std::vector<double> DayOf(const std::map<std::string, TStationRun::TSlot>& ring) {
    for (const auto& [stamp, record] : ring)
      if (record.Date == "15.03.2024" && record.Time.starts_with("10:")) return record.Values;
    ADD_FAILURE() << "no day closed at 10:00 of 15.03.2024";
    return std::vector<double>(11, 0.0);
  }

  // The undisturbed station's day as the scenario defines it, line by line
  // and for the station (the control line apart).
  void ExpectTheDayAsDefined() {
    TTotals station;
    std::map<int, TTotals> lines;
    for (int n = 1; n <= day.Lines(); ++n) {
      lines[n] = day.Line(n, steady.Station());
      if (n != day.ControlLine()) {
        station.V += lines[n].V;
        station.V20 += lines[n].V20;
        station.M += lines[n].M;
      }
    }
    lines[0] = station;
    for (int n = 0; n <= day.Lines(); ++n) {
      SCOPED_TRACE("report line " + std::to_string(n));
      ExpectNear(days[n].at(7), lines[n].V, "V");
      ExpectNear(days[n].at(8), lines[n].V20, "V20");
      ExpectNear(days[n].at(9), lines[n].M, "M");
    }
  }

  // The temperatures the engine received are the scenario's, read by each
  // sensor's module (RTDs and thermocouples) while it held steady; a module
  // that did not answer gave none.
  void ExpectTheTemperaturesAsDefined() {
    const std::vector<std::string> names = day.Temperatures();
    EXPECT_EQ(names.size(), 7u);
    for (const std::string& name : names) {
      const TSignalRef s = day.Signal(name, "t");
      size_t compared = 0;
      for (const auto& [at, packet] : received) {
        const auto value = packet.find(name);
        if (value == packet.end() || !day.SteadyBefore(s, at)) continue;
        const std::vector<std::string> words = Words(value->second);
        const std::optional<double> t = words.size() == 1 ? platform::ParseReal(words[0], '.') : std::nullopt;
        if (!t) continue;
        ++compared;
        EXPECT_NEAR(*t, plan.ValueAt(s, at), 0.05) << name << " at " << Clock(at);
      }
      EXPECT_GE(compared, 10u) << name;
    }
  }

  // Its hours, report cycles and shifts of the day add up to the day.
  void ExpectThePartsAddUp() {
    const struct {
      int range;
      size_t count;
      const char* what;
    } parts[] = {{7, 24, "hours"}, {2, 12, "report cycles"}, {3, 3, "shifts"}};
    for (const auto& p : parts) {
      for (int n = 0; n <= day.Lines(); ++n) {
        SCOPED_TRACE(std::string(p.what) + " of report line " + std::to_string(n));
        TTotals sum;
        size_t count = 0;
        for (const auto& [stamp, s] : records[{n, p.range}]) {
          const double at = SecondsOf(s);
          if (at <= kDayStart + 1800 || at > kDayEnd + 1800) continue;
          ++count;
          sum.V += s.Values.at(7);
          sum.V20 += s.Values.at(8);
          sum.M += s.Values.at(9);
        }
        EXPECT_EQ(count, p.count);
        ExpectNear(sum.V, days[n].at(7), "V");
        ExpectNear(sum.V20, days[n].at(8), "V20");
        ExpectNear(sum.M, days[n].at(9), "M");
      }
    }
  }

  // The silent line raised the module-link alarm with the names it failed
  // to deliver and cleared it once it answered again; so did the sensor that
  // sent garbage. Each fault gave one alarm and one clearing, in its window.
  void ExpectTheLinkAlarms() {
    const std::vector<double> cleared = Stamps(steady.Alarms(), "Связь с модулем ЛАМ восстановлена!", "14.03.2024");
    const struct {
      std::string names;
      double from, to;
    } faults[] = {{" FE3_N FE3_T PT3 TT3 FE4_N FE4_T PT4 TT4", 12 * kHour, 14 * kHour},
                  {" PT1 TT1", 15 * kHour, 16 * kHour}};
    ASSERT_EQ(cleared.size(), 2u);
    for (size_t f = 0; f < 2; ++f) {
      const std::vector<double> raised =
          Stamps(steady.Alarms(), "Нет связи с модулем ЛАМ! (" + faults[f].names + " )", "14.03.2024");
      ASSERT_EQ(raised.size(), 1u) << faults[f].names;
      EXPECT_GT(raised[0], faults[f].from);
      EXPECT_LT(raised[0], faults[f].to);
      EXPECT_GT(cleared[f], faults[f].to);
      // Within half an hour, or on a loaded machine twice as long as the
      // fault took to be found.
      EXPECT_LT(cleared[f], faults[f].to + std::max(30 * 60.0, 2 * (raised[0] - faults[f].from)));
    }
  }

  // The hours line 3's serial line was silent counted nothing; the hour it
  // answered again brought what its counter module had counted meanwhile,
  // so that those hours hold every pulse that ran. An hour closes in the
  // first poll cycle of the next, which a busy machine may delay: as late as
  // the stamps of these hours' records say, a quarter of an hour beyond.
  void ExpectTheSilentLineLostNoPulses() {
    const auto silent = std::find_if(plan.Faults.begin(), plan.Faults.end(),
                                     [](const TFault& f) { return f.What == TFault::Silent; });
    ASSERT_NE(silent, plan.Faults.end());
    const int line = 3;
    const std::vector<TBatch>& batches = plan.Batches.at(day.Signal("FE3_N", "pulses"));
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].Runs.size(), 1u);
    const double flow = batches[0].Runs[0].From / day.K(line);  // m³ a second
    double latest = 0;
    std::vector<double> hours;
    for (const auto& [stamp, h] : records[{line, 7}]) {
      const double at = SecondsOf(h);
      if (at > silent->From - 1800 && at <= silent->To + kHour + 1800) latest = std::max(latest, std::fmod(at, kHour));
      if (at > silent->From + 1800 && at <= silent->To + kHour + 1800) hours.push_back(h.Values.at(7));
    }
    const double late = 900 + 2 * latest;
    ASSERT_EQ(hours.size(), static_cast<size_t>((silent->To - silent->From) / kHour) + 1);
    EXPECT_LT(hours.front(), flow * late) << "the first silent hour";
    double sum = 0;
    for (double v : hours) sum += v;
    EXPECT_NEAR(sum, flow * (silent->To + kHour - silent->From), flow * late);
  }

  // No value of either station had to be entered by hand: no manual key is
  // set.
  void ExpectNoManualValue() {
    for (TStationRun* s : {&steady, &killed}) {
      for (const char* keys : {"GetKeySum", "GetKeyBkk", "GetKeyTpr", "GetKeyDns", "GetKeyVsk"}) {
        std::istringstream in(s->Get(keys));
        size_t read = 0;
        for (std::string l; std::getline(in, l);) {
          if (!l.empty() && l.back() == '\r') l.pop_back();
          if (l.ends_with(':') || l.starts_with("End")) continue;
          EXPECT_EQ(l, "0") << keys;
          ++read;
        }
        EXPECT_GT(read, 0u) << keys;
      }
    }
  }

  // The report files of the day, with their first lines. The day's database
  // file begins with the report cycle closed as the day began, when nothing
  // flowed, and holds the line of its first shift, closed at 18:00 (in the
  // first poll cycle after, which a loaded machine delays by minutes of the
  // station's fast clock).
  void ExpectTheReportFiles() {
    const struct {
      const char* file;
      const char* first;
    } files[] = {{"c/Fel/Qen/Otchet/Arhiv/Otch0314.rpt", "ArhPrtOtch:"},
                 {"c/Fel/Qen/Trend/Arhiv/Mn0314.trd", "14.03.2024"},
                 {"c/Fel/Qen/QenOtchet.txt", "Ch2Otch:"}};
    for (const auto& f : files) {
      const std::vector<std::string> lines = FileLines(steady.File(f.file));
      ASSERT_FALSE(lines.empty()) << f.file;
      EXPECT_EQ(lines.front(), f.first) << f.file;
    }
    const std::vector<std::string> base = FileLines(steady.File("c/Fel/Qen/Baza/file0314.txt"));
    ASSERT_FALSE(base.empty());
    EXPECT_TRUE(std::regex_match(base.front(), std::regex(R"(14\.03\.2024, 10:[0-5]\d, 0(, 0\.00){8}, 0)"))) << base.front();
    std::string shiftLine;
    for (const auto& [stamp, shift] : records[{0, 3}]) {
      if (shift.Date != "14.03.2024" || !shift.Time.starts_with("18:")) continue;
      shiftLine = "14.03.2024, " + shift.Time.substr(0, 5) + ", 1";
      for (int c : {7, 8, 9, 3, 4, 2, 0, 1}) shiftLine += ", " + platform::FormatFixed(shift.Values.at(c), 2, '.');
      shiftLine += ", 0";
    }
    EXPECT_NE(std::find(base.begin(), base.end(), shiftLine), base.end()) << shiftLine;
  }

  // The killed station's day is the undisturbed one's, but for the pulses
  // of at most one poll cycle: with the counter baselines in Priem.bin a
  // restart counts every pulse the modules counted while the program was
  // down, and a kill loses only a cycle whose baselines were saved and whose
  // records were not yet. Which of the cycles before the kill that is, if
  // any, the reads of the modules tell.
  void ExpectTheKillCostAtMostACycle() {
    ASSERT_TRUE(killedAt);
    std::map<int, std::vector<double>> candidates;  // lost pulses of line n, by cycle back from the kill
    std::map<int, double> missing;                  // pulses of line n
    std::map<int, double> untaken;                  // untaken pulses of line n, the killed less the steady
    for (int n = 1; n <= day.Lines(); ++n) {
      const TSignalRef c = day.Signal("FE" + std::to_string(n) + "_N", "pulses");
      std::vector<EmulatedStation::TRead> reads = killed.Station().Reads(c.Module, c.Channel);
      reads.erase(std::find_if(reads.begin(), reads.end(), [&](const auto& r) { return r.At > *killedAt; }), reads.end());
      candidates[n].push_back(0);
      for (size_t back = 1; back <= 3 && back < reads.size(); ++back)
        candidates[n].push_back(static_cast<double>(reads[reads.size() - back].Pulses - reads[reads.size() - back - 1].Pulses));
      // Either station may have left a batch's last pulses untaken.
      const auto uncounted = [&c](const TStationRun& s) {
        return Uncounted(s.Station().Reads(c.Module, c.Channel), kDayStart, kDayEnd);
      };
      untaken[n] = uncounted(killed) - uncounted(steady);
      missing[n] = (days[n].at(7) - killedDays[n].at(7)) * day.K(n) - untaken[n];
    }
    std::optional<size_t> lost;
    for (size_t c = 0; c < candidates[1].size() && !lost; ++c) {
      bool all = true;
      for (int n = 1; n <= day.Lines(); ++n)
        all = all && c < candidates[n].size() && std::fabs(missing[n] - candidates[n][c]) < 1e-3;
      if (all) lost = c;
    }
    for (int n = 1; n <= day.Lines() && !lost; ++n) {
      std::ostringstream cycles;
      for (double c : candidates[n]) cycles << " " << c;
      ADD_FAILURE() << "line " << n << ": " << missing[n] << " pulses missing after the kill; a cycle's:" << cycles.str()
                    << HoursThatDiffer(n);
    }
    ASSERT_TRUE(lost) << "the killed station's day, killed at " << Clock(*killedAt)
                      << ", differs by more than one cycle's pulses";
    std::cout << "The kill at " << Clock(*killedAt) << " lost "
              << (*lost == 0 ? "nothing" : "the pulses of cycle -" + std::to_string(*lost)) << "\n";
    // The station's volume follows the lines'.
    double station = 0;
    for (int n = 1; n <= day.Lines(); ++n)
      if (n != day.ControlLine()) station += (candidates[n].at(*lost) + untaken[n]) / day.K(n);
    ExpectNear(killedDays[0].at(7), days[0].at(7) - station, "station V after the kill");
  }

  // The hours of line n in which the killed station counted other pulses
  // than the undisturbed one, by the hour their records closed in.
  std::string HoursThatDiffer(int n) {
    const auto byHour = [this, n](const std::map<std::string, TStationRun::TSlot>& ring) {
      std::map<std::string, double> pulses;
      for (const auto& [stamp, h] : ring) pulses[h.Date + " " + h.Time.substr(0, 2)] += h.Values.at(7) * day.K(n);
      return pulses;
    };
    const std::map<std::string, double> steadyHours = byHour(records[{n, 7}]), killedHours = byHour(killed.Range(n, 7));
    std::ostringstream out;
    for (const auto& [hour, p] : steadyHours) {
      const auto other = killedHours.find(hour);
      const double k = other == killedHours.end() ? 0 : other->second;
      if (std::fabs(p - k) > 1e-3) out << "\n  hour closed " << hour << ":xx: " << p << " pulses, after the kill " << k;
    }
    return out.str();
  }

  // "hh:mm:ss" of a time in seconds of the start day.
  static std::string Clock(double seconds) {
    const auto s = static_cast<long>(seconds);
    std::ostringstream text;
    text << std::setfill('0') << std::setw(2) << s / 3600 << ':' << std::setw(2) << s / 60 % 60 << ':' << std::setw(2)
         << s % 60;
    return text.str();
  }

  double SecondsOf(const TStationRun::TSlot& s) const {
    auto field = [](const std::string& text, size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
    return plan.SecondsOf(platform::EncodeDateTime(field(s.Date, 6, 4), field(s.Date, 3, 2), field(s.Date, 0, 2),
                                                   field(s.Time, 0, 2), field(s.Time, 3, 2), field(s.Time, 6, 2)));
  }

  TestEnv env;
  const Scenario plan = Scenario::Load(kDay + "/day.scn");
  const std::vector<std::string> sistem = FileLines(plan.ConfigFolder + "/tpSistem.cfg");
  const std::vector<std::string> constants = Commands(kDay + "/constants.txt");
  const TDayPlan day{plan, sistem, constants};
  TStationRun steady{env.path("steady"), plan};
  TStationRun killed{env.path("killed"), plan};
  std::optional<double> killedAt;
  // The packets the undisturbed station's engine received, by the station
  // time they were read at.
  std::vector<std::pair<double, std::map<std::string, std::string>>> received;
  // By report line: the undisturbed station's records of each range, its
  // day record and the killed station's.
  std::map<std::pair<int, int>, std::map<std::string, TStationRun::TSlot>> records;
  std::map<int, std::vector<double>> days;
  std::map<int, std::vector<double>> killedDays;
};

}  // namespace

TEST_F(StationDay, AReportDayOnAnEmulatedStation) {
  // The counter baselines survive a restart in Priem.bin, and line 2's
  // counter passes its top during the day.
  ASSERT_NE(std::find(sistem.begin(), sistem.end(), "FLAGRK2A=1"), sistem.end());
  const TSignalRef wrapping = day.Signal("FE2_N", "pulses");
  ASSERT_GT(plan.FirstCount.at(wrapping) + plan.Batches.at(wrapping).front().Pulses(), 0x100000000ULL);

  ASSERT_NO_FATAL_FAILURE(Commission({&steady, &killed}));
  ASSERT_NO_FATAL_FAILURE(RunTheDay());
  ExpectTheDayAsDefined();
  ExpectTheTemperaturesAsDefined();
  ExpectThePartsAddUp();
  ExpectTheLinkAlarms();
  ExpectTheSilentLineLostNoPulses();
  ExpectNoManualValue();
  ExpectTheReportFiles();
  ExpectTheKillCostAtMostACycle();
}

// The station stopped for a moment again and again through the day, in the
// middle of a module exchange as well: every line's day is still the one
// the scenario defines, every pulse counted once.
TEST_F(StationDay, AStationHeldUpNowAndThenCountsEveryPulse) {
  ASSERT_NO_FATAL_FAILURE(Commission({&steady}));
  ASSERT_NO_FATAL_FAILURE(RunTheDayHeldUp());
  ExpectTheDayAsDefined();
}
