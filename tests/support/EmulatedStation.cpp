/*
 * Builds an emulated station from a scenario's configuration folder. tpCom.cfg names the serial
 * lines, tp9171.cfg names up to four boards whose four channels each become a line, and each model
 * file lists modules that are attached by line and address to a ModuleEmulator. Each module is
 * wrapped in TStationModule. On every frame the wrapper asks the scenario about faults at the
 * station's current seconds and, unless the frame is garbled, refreshes the inner emulation
 * through a callback that turns scenario values into what the model reports. Counter channels are
 * TPulseChannel objects kept in pulses_, so tests can read back each read and each batch start.
 */
#include "tests/support/EmulatedStation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "modules/drivers/RtdTables.h"
#include "modules/drivers/Thermocouples.h"
#include "platform/Numbers.h"
#include "tests/support/AnalogModule.h"
#include "tests/support/BoardPortServer.h"
#include "tests/support/BoardSimulator.h"
#include "tests/support/CounterModule.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/OutputModules.h"
#include "tests/support/TemperatureModule.h"

namespace testsupport {

// ---- Configuration ------------------------------------------------------------------------

// A module line of a model file: its place and the model's own columns.
struct EmulatedStation::TCfgModule {
  TModuleRef Ref;
  int Com = 0;
  int Address = 0;
  // The words after the address column, indexed by Real from zero; what they mean depends on the
  // model.
  std::vector<std::string> Columns;

  // Gives otherwise when the column is missing or is not a number with a '.' decimal point:
  // Columns {"5", "x"} gives Real(1, 2) = 2 and Real(3, 2) = 2.
  double Real(size_t k, double otherwise) const {
    if (k >= Columns.size()) return otherwise;
    return platform::ParseReal(Columns[k], '.').value_or(otherwise);
  }
};

namespace {

// The data lines of a configuration file, as words; comments and empty
// lines left out, a Ctrl-Z ending the file.
std::vector<std::vector<std::string>> DataLines(const std::string& path) {
  // A missing file opens as a failed stream and yields no lines, so a model whose file is absent
  // simply has no modules.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    // Everything from the Ctrl-Z on is dropped, and the eofbit makes the next getline fail, so
    // this line is the last one read.
    if (const size_t z = line.find('\x1A'); z != std::string::npos) {
      line.resize(z);
      in.setstate(std::ios::eofbit);
    }
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Only a first word that starts with ';' marks a comment; a ';' later in a line stays as a
    // word.
    if (!w.empty() && w[0][0] != ';') lines.push_back(w);
  }
  return lines;
}

int IntOf(const std::string& word, const std::string& file) {
  const auto v = platform::ParseInt(word);
  // The message names both the file and the word, so a bad configuration is reported from Build.
  if (!v) throw std::runtime_error(file + ": not a number: \"" + word + "\"");
  return *v;
}

// The models the station emulates and whether their files have the Link
// column before the address.
struct TModelKind {
  const char* Code;
  bool HasLink;
};
// HasLink moves the address from the fourth word to the fifth; Build reads it from there.
constexpr TModelKind kModels[] = {{"Rp2h", true}, {"Rp3h", false}, {"Rp8h", true}, {"Rk2h", true}, {"Rs2a", true},
                                  {"Rz2c", true}, {"Rw4a", true},  {"Rw4j", true}, {"Rw9h", true}};

// A frame garbled on the wire: its head (sync, length and status) comes
// through, the rest is noise, and the frame never ends as a frame ends.
std::string Garbled(std::string frame) {
  constexpr size_t kHead = 7;
  for (size_t i = kHead; i < frame.size(); ++i)
    frame[i] = static_cast<char>(0x30 | ((static_cast<unsigned char>(frame[i]) * 7 + i) & 0x0F));
  if (!frame.empty()) frame.back() = '\x0D';
  return frame;
}

}  // namespace

// ---- Counter channels -----------------------------------------------------------------------

// The pulses a counter channel counts through its batches, and the time-base
// counter at its last pulse edge.
class EmulatedStation::TPulseChannel {
 public:
  // first is the pulse counter's value before any batch, and ticksPerSecond converts seconds to
  // time-base ticks.
  TPulseChannel(std::vector<TBatch> batches, uint32_t first, double ticksPerSecond)
      : batches_(std::move(batches)), first_(first), tps_(ticksPerSecond) {}

  // The two counters at a read at `at`, which is recorded.
  std::pair<uint32_t, uint32_t> Read(double at) {
    std::lock_guard<std::mutex> lock(mutex_);
    Advance(at);
    uint64_t pulses = done_;
    uint64_t edge = lastEdge_;
    // While a batch runs, its runs are walked in order: the pulses counted by tau seconds into
    // each run are added, and the walk stops at the run the read falls inside. The edge is the
    // tick of the last pulse counted: the batch's start in ticks plus that pulse's offset within
    // the batch.
    if (running_) {
      const TBatch& b = batches_[batch_];
      double runStart = 0;
      for (const TPulseRun& run : b.Runs) {
        const double tau = at - started_ - runStart;
        const uint64_t k = run.PulsesWithin(tau);
        // For example, with 1000 ticks per second, started_ 2.0 and a last pulse 0.5 s into the
        // first run, the edge is 2000 + 500 = 2500.
        if (k > 0) edge = Tick(started_) + static_cast<uint64_t>(std::llround((runStart + run.MomentOf(k)) * tps_));
        pulses += k;
        if (tau < run.Seconds) break;
        runStart += run.Seconds;
      }
    }
    reads_.push_back({at, pulses, static_cast<double>(edge) / tps_});
    // Both values are cast to 32 bits and so wrap; the recorded read keeps the 64-bit pulse count
    // without first_, and the edge in seconds.
    return {static_cast<uint32_t>(first_ + pulses), static_cast<uint32_t>(edge)};
  }

  std::vector<TRead> Reads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
  }
  std::vector<double> Starts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return starts_;
  }

 private:
  uint64_t Tick(double at) const { return static_cast<uint64_t>(std::llround(at * tps_)); }

  // Ends the batch that is over and starts the one that is due: a batch
  // starts at the first read at or after its time once the channel is idle.
  void Advance(double at) {
    // Loops so that one read can end a batch and also start the next one that is due. A batch
    // starts at the read, not at its planned At, so a late read delays it: for a batch at 10 s
    // with reads at 9.5 and 10.3, it starts at 10.3.
    for (;;) {
      if (running_) {
        const TBatch& b = batches_[batch_];
        if (at < started_ + b.Seconds()) return;
        done_ += b.Pulses();
        // The ended batch's edge is its end tick, which idle reads then report.
        lastEdge_ = Tick(started_) + static_cast<uint64_t>(std::llround(b.Seconds() * tps_));
        running_ = false;
      }
      // Batches start strictly in vector order, each only after the one before it has ended.
      if (next_ >= batches_.size() || batches_[next_].At > at) return;
      running_ = true;
      batch_ = next_++;
      started_ = at;
      starts_.push_back(at);
    }
  }

  std::vector<TBatch> batches_;
  uint64_t first_;
  double tps_;
  mutable std::mutex mutex_;
  size_t next_ = 0;
  size_t batch_ = 0;
  bool running_ = false;
  double started_ = 0;
  uint64_t done_ = 0;
  uint64_t lastEdge_ = 0;
  std::vector<TRead> reads_;
  std::vector<double> starts_;
};

namespace {

// A module of the station: its model's emulation, brought to what the
// scenario says at the moment of each frame, and its faults.
class TStationModule final : public EmulatedModule {
 public:
  using Refresh = std::function<void(int cmd, double at)>;
  TStationModule(const EmulatedStation& station, TModuleRef ref, std::string line,
                 std::shared_ptr<EmulatedModule> inner, Refresh refresh)
      : station_(station), ref_(std::move(ref)), line_(std::move(line)), inner_(std::move(inner)),
        refresh_(std::move(refresh)) {}

  uint8_t Status() const override { return inner_->Status(); }

  std::optional<std::string> Answer(int cmd, const std::string& payload) override {
    // Both faults are looked up for this module and its line at the current scenario time.
    const double at = station_.Seconds();
    const Scenario& plan = station_.Plan();
    if (plan.Faulty(TFault::Silent, ref_, line_, at)) return std::nullopt;
    // garble_ carries this frame's verdict on to OnTheWire.
    garble_ = plan.Faulty(TFault::Garbage, ref_, line_, at);
    // A garbled frame skips the refresh, so the inner state stays as it was and, for example, a
    // counter channel records no read for it.
    if (!garble_ && refresh_) refresh_(cmd, at);
    return inner_->Answer(cmd, payload);
  }

  std::string OnTheWire(std::string frame) override { return garble_ ? Garbled(std::move(frame)) : frame; }

 private:
  const EmulatedStation& station_;
  TModuleRef ref_;
  std::string line_;
  std::shared_ptr<EmulatedModule> inner_;
  Refresh refresh_;
  bool garble_ = false;
};

// The resistance an RTD of the table shows at t °C: the inverse of the
// table's interpolation.
double RtdResistance(uint8_t table, double t) {
  const TRtdTable& rt = RtdTable(table);
  const double x = (t - rt.FirstT) / 10;
  // Table entries are 10 °C apart, starting at FirstT; i is kept within the table's intervals, so
  // temperatures outside it extrapolate along the end interval. With FirstT -50 and t = 25: x =
  // 7.5, i = 7, giving R[7] + 0.5 * (R[8] - R[7]).
  const size_t i = std::min(rt.R.size() - 2, static_cast<size_t>(std::max(0.0, std::floor(x))));
  return rt.R[i] + (x - static_cast<double>(i)) * (rt.R[i + 1] - rt.R[i]);
}

uint32_t Count24(double fraction) {
  // Turns a fraction of full scale into a 24-bit code, rounded and clamped to 0..0xFFFFFF: 0.5
  // gives 8388608, 1.0 or more gives 16777215, and negatives give 0.
  return static_cast<uint32_t>(std::clamp(std::llround(fraction * 16777216.0), 0LL, 0xFFFFFFLL));
}

}  // namespace

// ---- The station ---------------------------------------------------------------------------

EmulatedStation::EmulatedStation(Scenario scenario, const std::string& socketPath, double origin)
    : EmulatedStation(scenario, socketPath, platform::TStationClock(scenario.Start, scenario.Rate, origin)) {}

EmulatedStation::EmulatedStation(Scenario scenario, const std::string& socketPath, const platform::TStationClock& clock)
    : scenario_(std::move(scenario)), clock_(clock), socketPath_(socketPath) {
  Build();
}

EmulatedStation::~EmulatedStation() {
  // The port server, which holds boards_, is released first, then the board-line emulators and
  // then the serial emulators, all before the other members are destroyed.
  portServer_.reset();
  boardLines_.clear();
  serial_.clear();
}

// The scenario seconds of the station clock's current time; every module answer uses this value.
double EmulatedStation::Seconds() const { return scenario_.SecondsOf(clock_.Now()); }

std::vector<std::pair<std::string, std::string>> EmulatedStation::Settings() const {
  std::vector<std::pair<std::string, std::string>> settings;
  // One QEN_COMn for each tpCom.cfg line, QEN_BOARD_PORTS only when there are boards, and
  // QEN_CLOCK in every case.
  for (const auto& [com, emulator] : serial_) settings.emplace_back("QEN_COM" + std::to_string(com), emulator->Device());
  if (portServer_) settings.emplace_back("QEN_BOARD_PORTS", portServer_->Path());
  settings.emplace_back("QEN_CLOCK", clock_.Setting());
  return settings;
}

std::vector<EmulatedStation::TRead> EmulatedStation::Reads(const TModuleRef& module, int channel) const {
  const auto it = pulses_.find({module, channel});
  // An unknown module or channel gives an empty list; only Rk2h modules register channels.
  return it == pulses_.end() ? std::vector<TRead>{} : it->second->Reads();
}

std::vector<double> EmulatedStation::BatchStarts(const TModuleRef& module, int channel) const {
  const auto it = pulses_.find({module, channel});
  return it == pulses_.end() ? std::vector<double>{} : it->second->Starts();
}

void EmulatedStation::SetLog(std::function<void(const std::string&)> log) {
  for (auto& [com, emulator] : serial_)
    emulator->SetLog([log, name = "COM" + std::to_string(com)](const std::string& line) { log(name + " " + line); });
  for (auto& [com, emulator] : boardLines_)
    emulator->SetLog([log, name = "board " + std::to_string((com - 1) / 4) + "/" + std::to_string((com - 1) % 4 + 1)](
                         const std::string& line) { log(name + " " + line); });
}

void EmulatedStation::Build() {
  const std::string folder = scenario_.ConfigFolder + "/";
  // The first word is the COM number, and duplicates fold into one entry; the emulators are
  // created in a second pass over the map.
  for (const auto& w : DataLines(folder + "tpCom.cfg")) serial_[IntOf(w[0], "tpCom.cfg")] = nullptr;
  for (auto& [com, emulator] : serial_) emulator = std::make_shared<ModuleEmulator>();
  int position = 0;
  for (const auto& w : DataLines(folder + "tp9171.cfg")) {
    // Only the first four lines are used; positions 1 to 4 are the keys that LineOf derives, with
    // coms 5-8 on board 1 through coms 17-20 on board 4.
    if (++position > 4) break;
    if (!boards_) boards_ = std::make_shared<BoardSimulator>();
    // A leading '$' is dropped and the rest is parsed as hexadecimal, so "$2A0" and "2A0" give the
    // same base.
    const std::string base = w[0][0] == '$' ? w[0].substr(1) : w[0];
    boardsAt_[position] = &boards_->AddBoard(static_cast<uint16_t>(std::stoul(base, nullptr, 16)), BoardGeneration::Newer);
  }

  for (const TModelKind& kind : kModels) {
    const std::string file = std::string("tp") + kind.Code + ".cfg";
    for (const auto& w : DataLines(folder + file)) {
      // Word 1 is the module number and word 2 the COM; the address is word 3, or word 4 when a
      // Link column comes first, and the model's columns follow it.
      const size_t place = kind.HasLink ? 5 : 4;
      if (w.size() < place) throw std::runtime_error(file + ": a short module line");
      TCfgModule m;
      m.Ref = {kind.Code, IntOf(w[1], file)};
      m.Com = IntOf(w[2], file);
      m.Address = IntOf(w[place - 1], file);
      m.Columns.assign(w.begin() + static_cast<std::ptrdiff_t>(place), w.end());
      std::string line;
      auto emulator = LineOf(m.Com, line);
      // A COM that is neither in tpCom.cfg nor on a configured board makes Build throw instead of
      // dropping the module.
      if (!emulator) throw std::runtime_error(file + ": module " + w[1] + " sits on no line of the station");
      emulator->Attach(m.Address, Make(m, line));
    }
  }
  // The port server is created only after every module is attached, and only when tp9171.cfg had a
  // line.
  if (boards_) portServer_ = std::make_unique<BoardPortServer>(socketPath_, boards_);
}

std::shared_ptr<ModuleEmulator> EmulatedStation::LineOf(int com, std::string& name) {
  if (com >= 1 && com <= 4) {
    name = "COM" + std::to_string(com);
    const auto it = serial_.find(com);
    return it == serial_.end() ? nullptr : it->second;
  }
  // Coms 1-4 are serial lines and 5-20 are board channels; any other number has no line.
  if (com < 5 || com > 20) return nullptr;
  const int board = (com - 1) / 4;
  const int channel = (com - 1) % 4 + 1;
  const auto it = boardsAt_.find(board);
  if (it == boardsAt_.end()) return nullptr;
  name = std::to_string(board) + "/" + std::to_string(channel);
  auto& emulator = boardLines_[com];
  // A board line's emulator is created on first use, bound to the device end of the board channel
  // at zero-based index channel - 1.
  if (!emulator) emulator = std::make_shared<ModuleEmulator>(it->second->Channel(channel - 1).DeviceEnd());
  return emulator;
}

std::shared_ptr<EmulatedModule> EmulatedStation::Make(const TCfgModule& m, const std::string& line) {
  const std::string& model = m.Ref.Model;
  auto signal = [&](int channel, const char* kind) { return TSignalRef{m.Ref, channel, kind}; };
  std::shared_ptr<EmulatedModule> inner;
  TStationModule::Refresh refresh;
  if (model == "Rk2h") {
    auto counter = CounterModule::Make(model);
    const double tps = m.Real(0, 7374.7253) * 250.0;  // ticks of 4000 / quartz µs
    std::shared_ptr<TPulseChannel> channels[2];
    for (int ch : {1, 2}) {
      const TSignalRef key = signal(ch, "pulses");
      const auto batches = scenario_.Batches.find(key);
      const auto first = scenario_.FirstCount.find(key);
      // Registered in pulses_ for Reads and BatchStarts; a channel with no batches in the scenario
      // counts nothing and stays at its first count.
      channels[ch - 1] = pulses_[{m.Ref, ch}] = std::make_shared<TPulseChannel>(
          batches == scenario_.Batches.end() ? std::vector<TBatch>{} : batches->second,
          first == scenario_.FirstCount.end() ? 0 : first->second, tps);
    }
    refresh = [counter, c1 = channels[0], c2 = channels[1]](int cmd, double at) {
      // Only channel reads advance the pulse channels, so each module read of a channel records
      // one TRead at that frame's time.
      if (cmd != 3 && cmd != 4) return;
      const auto [pulses, time] = (cmd == 3 ? c1 : c2)->Read(at);
      // The steps stay zero, because each frame's refresh sets the counters again.
      counter->SetCounts(cmd - 2, pulses, time);
    };
    inner = counter;
  } else if (model == "Rp2h") {
    // Shunt, reference resistor, table code and reference voltage.
    const double shunt = m.Real(0, 100), rref = m.Real(1, 100), uref = m.Real(3, 2500);
    const uint8_t table = RtdTableOfGost(static_cast<int32_t>(m.Real(2, 1)));
    auto rtd = TemperatureModule::Make(model);
    refresh = [this, rtd, shunt, rref, uref, table, t = signal(1, "t"), i = signal(2, "i")](int, double at) {
      const uint32_t reference = TemperatureModule::kReferenceCount;
      const double r = RtdResistance(table, scenario_.ValueAt(t, at));
      // Channel 1 reports the reference count, that count scaled by r / rref, and the current
      // through the shunt as a 24-bit fraction of uref; for example, r = 110 and rref = 100 give
      // 1.1 times the reference count.
      rtd->SetCounts(1, {reference, static_cast<uint32_t>(std::llround(reference * r / rref)),
                         Count24(scenario_.ValueAt(i, at) * shunt / uref)});
    };
    inner = rtd;
  } else if (model == "Rp3h") {
    // Full scales (mV) and offsets (µV) of six channels, the cold junction
    // and the type. A channel measures the EMF of its hot junction against
    // the cold one, and its code is that EMF less the channel's offset, as a
    // fraction of its full scale: what lies outside the range it measures
    // is its lowest or highest code.
    const double junction = m.Real(12, 20);
    const TTcType type = ParseTcType(m.Columns.size() > 13 ? m.Columns[13] : "K");
    auto table = std::make_shared<TEmfConversion>();
    table->Build(BuildEmfTable(type.Letter, type.Subtype));
    auto tc = TemperatureModule::Make(model);
    std::vector<double> scale, offset;
    for (size_t k = 0; k < 6; ++k) {
      scale.push_back(m.Real(k, 80));
      offset.push_back(m.Real(k + 6, 0) / 1000);
    }
    refresh = [this, tc, table, junction, scale, offset, ref = m.Ref](int, double at) {
      std::vector<uint32_t> counts;
      for (size_t k = 0; k < 6; ++k) {
        // The cold end uses the fixed junction column, not a scenario signal.
        const double mv = table->TableEmf(scenario_.ValueAt({ref, static_cast<int>(k + 1), "t"}, at)) - table->TableEmf(junction);
        // For example, a 4 mV difference with offset 0 and scale 80 is 0.05 of full scale, and
        // Count24 gives 838861.
        counts.push_back(Count24((mv - offset[k]) / scale[k]));
      }
      tc->SetCounts(1, counts);
    };
    inner = tc;
  } else if (model == "Rp8h") {
    // Shunts of channels 1..8 and 9..16; 12-bit codes of the shunt voltage
    // against the reference voltage.
    constexpr double kUref = 2500;
    std::vector<double> shunts;
    // Channels 1-8 use shunt column 0 and channels 9-16 use column 1, with 99.849 when the column
    // is missing.
    for (int k = 1; k <= 16; ++k) shunts.push_back(m.Real(k <= 8 ? 0 : 1, 99.849));
    auto analog = AnalogModule::Make(model);
    refresh = [this, analog, shunts, ref = m.Ref](int, double at) {
      std::vector<uint32_t> codes;
      for (size_t k = 0; k < shunts.size(); ++k) {
        const double u = scenario_.ValueAt({ref, static_cast<int>(k + 1), "i"}, at) * shunts[k] / kUref;
        // For example, a value of 10 gives 10 * 99.849 / 2500 ≈ 0.3994, and 0.3994 * 4096 rounds
        // to 1636.
        codes.push_back(static_cast<uint32_t>(std::clamp(std::llround(u * 4096), 0LL, 4095LL)));
      }
      analog->SetCounts(codes);
    };
    inner = analog;
  } else if (model == "Rs2a") {
    auto ports = std::static_pointer_cast<DiscreteModule>(OutputModule::Make(model));
    refresh = [this, ports, ref = m.Ref](int, double at) {
      std::array<uint8_t, 4> p = ports->Ports();
      for (int k = 0; k < 4; ++k)
        if (scenario_.Has({ref, k, "p"})) p[static_cast<size_t>(k)] = static_cast<uint8_t>(scenario_.ValueAt({ref, k, "p"}, at));
      ports->SetPorts(p);
    };
    inner = ports;
  } else {
    // Other models get their plain emulation with an empty refresh, so scenario values never reach
    // them, although faults still apply through the wrapper.
    inner = OutputModule::Make(model);
  }
  // The wrapper keeps a reference to this station, so the station must outlive every emulator that
  // holds the wrapper.
  return std::make_shared<TStationModule>(*this, m.Ref, line, inner, refresh);
}

}  // namespace testsupport
