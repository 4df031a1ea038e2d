// The station window's outside inputs: its settings file "final.ini", and
// what the programs beside it answer and fire. The window runs on Qt's
// offscreen platform with its engine in the sandbox; the programs beside it
// are played in this process, in a thread of their own, on a bus daemon of
// the process's own.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QListWidget>
#include <QSemaphore>
#include <QThread>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/QenCalcA.h"
#include "exchange/FelLam.h"
#include "platform/AutomationClass.h"
#include "automation/AutomationClient.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "station/UQen.h"
#include "tests/fuzz/Targets.h"

extern char** environ;

namespace fuzz {
namespace {

// The window from "final.ini", shown, and destroyed, which writes the file again.
void OpenAndClose() {
  TFQen window;
  window.show();
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
}

}  // namespace

// "final.ini" as the window reads it at its creation; what it writes at its
// destruction is what the next window reads: its place, size, state and
// sound mode come back unchanged.
int FinalIni(const uint8_t* data, std::size_t size) {
  Sandbox();
  EnsureWidgets();
  ClearSandbox();
  platform::SetSystemDecimalSeparator(',');
  const std::string path = platform::QenRoot() + "/final.ini";
  platform::ForceDirectories(platform::QenRoot());
  platform::WriteFileWhole(path, std::string(reinterpret_cast<const char*>(data), size));
  OpenAndClose();
  const platform::TIniFile first(path);
  OpenAndClose();
  const platform::TIniFile second(path);
  for (const char* key : {"Left", "Top", "Width", "Height", "N_RB_Checked", "WindowState"})
    Check(first.ReadInteger("Form", key, -1) == second.ReadInteger("Form", key, -2), "a setting the window wrote reads back otherwise");
  Check(first.ReadInteger("Form", "Width", 0) > 0 && first.ReadInteger("Form", "Height", 0) > 0, "the window wrote no size");
  return 0;
}

namespace {

// A bus daemon of this process's own, which ends with the process however
// it ends; its address is the session bus from then on.
void StartBus() {
  static const bool started = [] {
    const std::string daemon = "/usr/bin/dbus-daemon";
    const std::string address = "--address=unix:abstract=qen-fuzz-" + std::to_string(::getpid());
    const char* argv[] = {daemon.c_str(), "--session", "--nofork", "--nosyslog", address.c_str(), "--print-address=1", nullptr};
    int out[2];
    Check(::pipe2(out, O_CLOEXEC) == 0, "no pipe for the bus daemon");
    // What it says of its limits is of no concern here.
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent || ::dup2(out[1], 1) < 0 ||
          ::dup2(quiet, 2) < 0)
        ::_exit(127);
      ::execve(daemon.c_str(), const_cast<char**>(argv), environ);
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(quiet);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    Check(pid > 0 && !line.empty(), "the bus daemon did not start");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
    return true;
  }();
  (void)started;
}

// The programs beside the station as the input plays them: each answers
// GetStrData by the command it is asked, and records what it is sent.
class TPeers {
 public:
  void SetAnswers(std::map<std::string, std::string> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_ = std::move(answers);
  }
  std::string Answer(const std::string& command) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = answers_.find(command);
    return found != answers_.end() ? found->second : std::string();
  }
  void Received(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(text);
  }
  std::vector<std::string> TakeReceived() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(received_, {});
  }
  std::size_t Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  void Called() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++calls_;
  }
  void Advised(int item, const QString& client, const QString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    sinks_.push_back({item, client, path});
  }
  void Unadvised(const QString& client, const QString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(sinks_, [&](const TSink& s) { return s.Client == client && s.Path == path; });
  }
  // RefreshData(code) to every sink of program `item`.
  void Fire(QDBusConnection& bus, int item, int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const TSink& s : sinks_) {
      if (s.Item != item) continue;
      QDBusMessage event = QDBusMessage::createTargetedSignal(s.Client, s.Path, Interface(item), QStringLiteral("RefreshData"));
      event << code;
      bus.send(event);
    }
  }

  static const platform::AutomationClass& Class(int item) {
    static const platform::AutomationClass* const kClasses[] = {&platform::kAutoVdr, &platform::kAutoZelbo,
                                                                &platform::kAutoDerva};
    return *kClasses[item];
  }
  static QString Interface(int item) { return QString::fromStdString(Class(item).ObjectInterface()); }

 private:
  struct TSink {
    int Item;
    QString Client, Path;
  };
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::vector<std::string> received_;
  std::vector<TSink> sinks_;
  std::size_t calls_ = 0;
};

class TPeerObject : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  TPeerObject(TPeers& peers, int item, QString path) : peers_(peers), item_(item), path_(std::move(path)) {}

 public slots:
  void GetStrData(const QString& Cmd, QString& Str) {
    peers_.Called();
    Str = QString::fromStdString(peers_.Answer(Cmd.toStdString()));
  }
  void SetStrData(const QString& Cmd, QString& Str) {
    peers_.Called();
    peers_.Received(Cmd.toStdString());
    Str = QStringLiteral("1");
  }
  void SetNewStrMgnData(const QString& Text) {
    peers_.Called();
    peers_.Received(Text.toStdString());
  }
  void Advise(uint& cookie) {
    peers_.Called();
    peers_.Advised(item_, message().service(), path_);
    cookie = 1;
  }
  void Unadvise(uint) {
    peers_.Called();
    peers_.Unadvised(message().service(), path_);
  }
  void Release() { peers_.Called(); }

 signals:
  void RefreshData(int Ind);

 private:
  TPeers& peers_;
  const int item_;
  const QString path_;
};

class TPeerFactory : public QObject {
  Q_OBJECT

 public:
  TPeerFactory(TPeers& peers, QDBusConnection bus, int item) : peers_(peers), bus_(std::move(bus)), item_(item) {}

 public slots:
  QDBusObjectPath CreateObject() {
    peers_.Called();
    const QString path = QString::fromStdString(TPeers::Class(item_).ClassPath()) + '/' + QString::number(++count_);
    auto* object = new TPeerObject(peers_, item_, path);
    object->setParent(this);
    bus_.registerObject(path, TPeers::Interface(item_), object,
                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    return QDBusObjectPath(path);
  }
  // Answered once every call sent before it has been.
  void Sync() {}

 private:
  TPeers& peers_;
  QDBusConnection bus_;
  const int item_;
  int count_ = 0;
};

// The peers' thread: their connection, class objects and names.
class TPeerThread : public QThread {
 public:
  explicit TPeerThread(TPeers& peers) : peers_(peers) {}
  QDBusConnection Bus() const { return QDBusConnection(QStringLiteral("peers")); }

 protected:
  void run() override {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peers"));
    std::vector<std::unique_ptr<TPeerFactory>> factories;
    for (int item = 0; item < 3; ++item) {
      const platform::AutomationClass& cls = TPeers::Class(item);
      factories.push_back(std::make_unique<TPeerFactory>(peers_, bus, item));
      bus.registerObject(QString::fromStdString(cls.ClassPath()), QString::fromStdString(cls.FactoryInterface()),
                         factories.back().get(), QDBusConnection::ExportAllSlots);
      bus.registerService(QString::fromStdString(cls.BusName()));
    }
    ready_.release();
    exec();
    factories.clear();
    QDBusConnection::disconnectFromBus(QStringLiteral("peers"));
  }

 public:
  void AwaitReady() { ready_.acquire(); }

 private:
  TPeers& peers_;
  QSemaphore ready_;
};

// The window with its programs beside it, made once a process; every input
// starts from all three switched off and the engine as it was made.
class TSiblingRig {
 public:
  TSiblingRig() : thread_(peers_) {
    thread_.start();
    thread_.AwaitReady();
    platform::SetSystemDecimalSeparator(',');
    window_ = std::make_unique<TFQen>();
    // The cycles come when the input asks for them.
    window_->FelLam1->ExecSet("CmdPauze 1");
    pristine_ = std::make_unique<TQenState>(window_->QenCalc1->D);
  }
  ~TSiblingRig() {
    window_.reset();
    thread_.quit();
    thread_.wait();
  }
  TSiblingRig(const TSiblingRig&) = delete;
  TSiblingRig& operator=(const TSiblingRig&) = delete;

  TFQen& Window() { return *window_; }
  TPeers& Peers() { return peers_; }

  void Reset() {
    for (int item = 0; item < 3; ++item) Tick(item, false);
    Settle();
    window_->QenCalc1->D = *pristine_;
    peers_.TakeReceived();
  }

  void Tick(int item, bool on) {
    window_->UstCheckListBox->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }

  void Fire(int item, int code) {
    QDBusConnection bus = thread_.Bus();
    peers_.Fire(bus, item, code);
  }

  // Until the window and the programs have answered all there is to answer:
  // each round passes a call through after everything sent so far, then
  // lets the window take what came back.
  void Settle() {
    const QDBusMessage sync = QDBusMessage::createMethodCall(
        QString::fromStdString(platform::kAutoVdr.BusName()), QString::fromStdString(platform::kAutoVdr.ClassPath()),
        QString::fromStdString(platform::kAutoVdr.FactoryInterface()), QStringLiteral("Sync"));
    for (int round = 0, quiet = 0; round < 100 && quiet < 2; ++round) {
      const std::size_t calls = peers_.Calls();
      platform::AutomationClient::ClientBus().call(sync, QDBus::Block, 3000);
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      quiet = peers_.Calls() == calls && !Connecting() ? quiet + 1 : 0;
    }
  }

 private:
  bool Connecting() const {
    for (const platform::AutomationClient* c : {window_->AutoCltVdr1, window_->AutoZelbo1, window_->AutoDerva1})
      if (c != nullptr && c->CurrentState() == platform::AutomationClient::State::Connecting) return true;
    return false;
  }

  TPeers peers_;
  TPeerThread thread_;
  std::unique_ptr<TFQen> window_;
  std::unique_ptr<TQenState> pristine_;
};

TSiblingRig& SiblingRig() {
  Sandbox();
  static const bool folders = (ClearSandbox(), true);
  (void)folders;
  StartBus();
  EnsureWidgets();
  // Gone at the process's end, while the application still is.
  static TSiblingRig rig;
  return rig;
}

// The event codes an action byte picks; the last is the four bytes after it.
constexpr int kCodes[] = {1, 2, 10, 100, 105, 0, -1};

}  // namespace

// NUL-separated: the prover's answers to "GetCstPvr 1", "GetAbcTpr" and
// "GetPntTpr", the comparison program's to "GetNumSlichTpr" (Windows-1251),
// then the actions, a byte each: bits 0-2 what (tick, untick, an event,
// a data cycle's refresh, the prover's results for a line, the number of
// lines), bits 3-7 which program, code or line.
int Siblings(const uint8_t* data, std::size_t size) {
  TSiblingRig& rig = SiblingRig();
  rig.Reset();
  const std::vector<std::string> parts = Parts(data, size, 5);
  rig.Peers().SetAnswers({{"GetCstPvr 1", platform::FromCp1251(parts[0])},
                          {"GetAbcTpr", platform::FromCp1251(parts[1])},
                          {"GetPntTpr", platform::FromCp1251(parts[2])},
                          {"GetNumSlichTpr", platform::FromCp1251(parts[3])}});
  const std::string& actions = parts[4];
  TFQen& window = rig.Window();
  for (std::size_t i = 0; i < actions.size() && i < 64; ++i) {
    const auto action = static_cast<uint8_t>(actions[i]);
    const int what = action & 7, which = action >> 3;
    switch (what) {
      case 0: rig.Tick(which % 3, true); break;
      case 1: rig.Tick(which % 3, false); break;
      case 2: {
        const std::size_t pick = static_cast<std::size_t>(which / 3) % (std::size(kCodes) + 1);
        int code = pick < std::size(kCodes) ? kCodes[pick] : 0;
        if (pick == std::size(kCodes) && i + 4 < actions.size()) {
          std::memcpy(&code, actions.data() + i + 1, sizeof code);
          i += 4;
        }
        rig.Fire(which % 3, code);
        break;
      }
      case 3: window.PostRefreshCode(1); break;
      case 4: window.SchitData(which % 16 - 1); break;
      case 5: window.QenCalc1->SetCntTpr(which % 14 + 1); break;
      default: break;
    }
    rig.Settle();
  }
  for (const std::string& text : rig.Peers().TakeReceived()) CheckNoInfNan(text, "a text sent to a program beside the station");
  return 0;
}

}  // namespace fuzz

#include "WindowTargets.moc"
