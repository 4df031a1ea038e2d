#pragma once
// The module line under test: a hermetic folder with the configuration
// folder cfg\ and the module emulator on the terminal of COM1 (tpCom.cfg
// makes it Links[1]), for the fixtures of the line's components. LineFixture
// adds a TcPrbr whose events record what the worker reports: the answer
// lines of each cycle, the requests carried out (a recording stand-in for
// the request language) and the threads they came from. The test thread runs
// Qt's event loop while it waits, so the pacing timer and posted events work
// as in the station.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange/cPrbr.h"
#include "exchange/prbr32.h"
#include "modules/drivers/tpRxxx.h"
#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "tests/support/AnalogModule.h"
#include "tests/support/CfgFile.h"
#include "tests/support/LoadedMachine.h"
#include "tests/support/ModuleEmulator.h"
#include "tests/support/TestEnv.h"

// Breaks the placement ranges that the driver setters keep.
struct TPlacementProbe {
  static void Place(TtpRxxx& m, int32_t board, int32_t channel, int32_t address) {
    m.Board = board;
    m.Channel = channel;
    m.Address = address;
  }
};

// Runs the event loop until a condition holds; other threads Poke it when
// the condition may have changed. The poke is a write to an event counter
// that the loop watches, so no Qt object is touched from another thread.
class TGuiWait {
 public:
  TGuiWait() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), notifier_(fd_, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] {
      uint64_t count = 0;
      (void)!::read(fd_, &count, sizeof count);
      if (loop_ != nullptr && (*done_)()) loop_->quit();
    });
  }
  ~TGuiWait() { ::close(fd_); }
  TGuiWait(const TGuiWait&) = delete;
  TGuiWait& operator=(const TGuiWait&) = delete;

  bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = testsupport::kWait) {
    if (done()) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(static_cast<int>(limit.count()));
    done_ = &done;
    loop_ = &loop;
    if (!done()) loop.exec();
    loop_ = nullptr;
    done_ = nullptr;
    return done();
  }

  // Any thread.
  void Poke() {
    const uint64_t one = 1;
    (void)!::write(fd_, &one, sizeof one);
  }

 private:
  int fd_;
  QSocketNotifier notifier_;
  QEventLoop* loop_ = nullptr;
  const std::function<bool()>* done_ = nullptr;
};

// Runs the event loop until `done`, for what the worker hands over by posted
// events only (no Poke); false after `limit`.
inline bool RunEventsUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds limit = testsupport::kWait) {
  for (const auto until = std::chrono::steady_clock::now() + limit; !done();) {
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The folder, the emulator on COM1 and tpCom.cfg. A derived fixture ends its
// component before it calls TearDown, which frees every model's modules and
// the links.
class ModuleLineTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QEN_COM1", emu.Device().c_str(), 1);
    WriteCfg("tpCom.cfg", {"1 4800"});
  }

  void TearDown() override {
    for (const prbr32::TModelEntry& model : prbr32::ModelTable())
      if (model.Unit != nullptr) model.Unit->FreeAll();
    tp9171::FreeAll();
  }

  void WriteCfg(const std::string& name, const std::vector<std::string>& lines) {
    testsupport::WriteCfg(env, name, lines);
  }

  testsupport::TestEnv env;
  testsupport::ModuleEmulator emu;
  TGuiWait wait;
};

class LineFixture : public ModuleLineTest {
 protected:
  using Clock = std::chrono::steady_clock;

  struct Cycle {
    Clock::time_point end;
    std::vector<std::string> lines;
  };
  struct Request {
    std::string text;
    std::thread::id thread;
    bool paused;
  };

  void SetUp() override {
    ModuleLineTest::SetUp();
    MakeComponent(true);
  }

  // A new component on cfg\ whose events record; with `standIn` a recording
  // stand-in takes the place of the request language.
  void MakeComponent(bool standIn) {
    prbr.reset();
    prbr = std::make_unique<TcPrbr>();
    prbr->SetPathCfg("cfg");
    prbr->OnGet = [this](QObject* sender) {
      std::lock_guard<std::mutex> lock(mutex);
      current.push_back(static_cast<TcPrbr*>(sender)->sGet());
      workerThread = std::this_thread::get_id();
      wait.Poke();
    };
    prbr->OnEndCycl = [this](QObject*) {
      std::lock_guard<std::mutex> lock(mutex);
      cycles.push_back({Clock::now(), std::move(current)});
      current.clear();
      workerThread = std::this_thread::get_id();
      wait.Poke();
    };
    prbr->OnSet = [this](QObject*) {
      std::lock_guard<std::mutex> lock(mutex);
      ++sets;
      wait.Poke();
    };
    if (!standIn) return;
    prbr->SetRequestExecutor([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex);
      requests.push_back({text, std::this_thread::get_id(), prbr32::PriborPauze != 0});
    });
  }

  void TearDown() override {
    prbr.reset();
    ModuleLineTest::TearDown();
  }

  // An analog module of `model` at `address` on COM1.
  std::shared_ptr<testsupport::AnalogModule> Attach(const std::string& model, int address) {
    auto module = testsupport::AnalogModule::Make(model);
    module->SetCounts({0x400000, 0x200000, 0x100000, 0x80000, 0x40000, 0x20000});
    emu.Attach(address, module);
    return module;
  }

  // One module of each model that has its unit, all answering the
  // application, and a second Rp8a module that does not answer.
  void StandardLine() {
    for (const auto& [model, address] : std::vector<std::pair<std::string, int>>{
             {"Rp6a", 1}, {"Rp8a", 2}, {"Rp8j", 4}, {"Rp8h", 5}})
      Attach(model, address);
    WriteCfg("tpRp6a.cfg", {"Rp6a 1 1 23 1 2500"});
    WriteCfg("tpRp8a.cfg", {"Rp8a 1 1 23 2 2500 62.5 62.5 62.5", "Rp8a 2 1 23 3 2500 62.5 62.5 62.5"});
    WriteCfg("tpRp8j.cfg", {"Rp8j 1 1 23 4 62.5 62.5 62.5 62.5 62.5 62.5 0 0 0 0 0 0"});
    WriteCfg("tpRp8h.cfg", {"Rp8h 1 1 23 5 99.854 99.854"});
  }
  // The model codes and numbers of the standard line's answers, in order.
  static std::vector<std::string> StandardHeads() { return {"Rp6a 1", "Rp8a 1", "Rp8a 2", "Rp8j 1", "Rp8h 1"}; }

  // The first two words of each line.
  static std::vector<std::string> Heads(const std::vector<std::string>& lines) {
    std::vector<std::string> heads;
    for (const std::string& line : lines) {
      const size_t a = line.find(' ');
      const size_t b = line.find_first_not_of(' ', a);
      heads.push_back(line.substr(0, a) + " " + line.substr(b, line.find(' ', b) - b));
    }
    return heads;
  }

  void Open(int32_t minTime) {
    prbr->SetMinTime(minTime);
    prbr->SetOpenPribor(true);
    ASSERT_TRUE(prbr->OpenPribor());
  }

  size_t CycleCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return cycles.size();
  }
  size_t RequestCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return requests.size();
  }
  bool AwaitCycles(size_t n) {
    return wait.Until([&] { return CycleCount() >= n; });
  }
  // Hands a request over and waits until it has been carried out.
  bool RunRequest(const std::string& text) {
    const size_t before = RequestCount();
    prbr->SetsSet(text);
    return wait.Until([&] { return RequestCount() > before; });
  }

  std::unique_ptr<TcPrbr> prbr;

  std::mutex mutex;
  std::vector<std::string> current;
  std::vector<Cycle> cycles;
  std::vector<Request> requests;
  int sets = 0;  // OnSet
  std::thread::id workerThread;
};
