// fakeserver: the body of the station and comparison programs around a
// trivial window, for the automation tests: the same single-instance guard,
// switches, activation file, automation server and shut-down.
//   QEN_FAKE_CLASS=Zelbo serves the comparison program's class (default Qen).
//   GetStrData: "StartMode" answers how the copy was started, "Bulk <n>" a
//     text of n bytes, "WithNul" a list with a NUL in a line; anything else
//     is echoed as "Get:<cmd>".
//   SetStrData: "Fire <n>" hands code n to the window's hook; "Throw <text>"
//     fails with that text; anything else is echoed as "Set:<cmd>".
// Standard output: "ready" once the window exists and the server is on the
// bus, "objects <n>" whenever the number of objects changes, and "saved"
// when the window's destruction has run.
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "automation/AutomationServer.h"
#include "platform/Numbers.h"
#include "platform/ServerProgram.h"
#include "platform/Shutdown.h"

namespace {

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

const char* ModeName(platform::StartMode mode) {
  return mode == platform::StartMode::Automation ? "Automation" : "Standalone";
}

class FakeWindow : public platform::AutomationTarget {
 public:
  explicit FakeWindow(platform::StartMode mode) : mode_(mode) {}
  ~FakeWindow() override { Say("saved"); }

  std::string GetStrData(const std::string& cmd) override {
    if (cmd == "StartMode") return ModeName(mode_);
    if (cmd == "WithNul") {
      static constexpr char kList[] = "List:\r\na\0b\r\nEndList\r\n";
      return std::string(kList, sizeof kList - 1);
    }
    if (cmd.starts_with("Bulk ")) {
      const int size = std::clamp(platform::ParseInt(cmd.substr(5)).value_or(0), 0, 1 << 20);
      return std::string(static_cast<std::size_t>(size), 'x');
    }
    return "Get:" + cmd;
  }

  std::string SetStrData(const std::string& cmd) override {
    if (cmd.starts_with("Fire ")) {
      OnAutoRefresh.Fire(platform::ParseInt(cmd.substr(5)).value_or(0));
      return "1";
    }
    if (cmd.starts_with("Throw ")) throw std::runtime_error(cmd.substr(6));
    return "Set:" + cmd;
  }

  platform::AutoRefreshHook OnAutoRefresh;

 private:
  const platform::StartMode mode_;
};

}  // namespace

int main(int argc, char* argv[]) {
  const char* which = std::getenv("QEN_FAKE_CLASS");
  const platform::AutomationClass& cls =
      which != nullptr && std::string(which) == "Zelbo" ? platform::kAutoZelbo : platform::kAutoQen;
  platform::ServerProgram program(cls);
  if (!program.Start(argc, argv)) return program.ExitCode();

  QCoreApplication app(argc, argv);
  platform::ShutdownSignals shutdown;
  platform::AutomationServer server(cls);
  if (!server.Publish()) std::fprintf(stderr, "fakeserver: %s\n", server.ErrorText().toUtf8().constData());
  if (program.Mode() == platform::StartMode::Automation)
    QObject::connect(&server, &platform::AutomationServer::LastObjectReleased, &platform::EndEventLoop);
  QObject::connect(&server, &platform::AutomationServer::ObjectCountChanged,
                   [](int count) { Say("objects " + std::to_string(count)); });

  FakeWindow window(program.Mode());
  server.SetTarget(&window);
  server.SetHook(&window.OnAutoRefresh);
  Say("ready");
  const int rc = app.exec();
  server.SetTarget(nullptr);
  server.SetHook(nullptr);
  return rc;
}
