#pragma once
// A one-window program that is also an automation server: the class it
// serves on the bus, bound to its window, and the program body around both.
//
// The window class is an AutomationTarget with a public AutoRefreshHook
// OnAutoRefresh and a default constructor; the application class is the
// toolkit's (QApplication), given by the program so that this layer needs no
// widgets.
#include <QDBusConnection>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/AutomationClass.h"
#include "automation/AutomationServer.h"
#include "platform/ServerProgram.h"
#include "platform/Shutdown.h"
#include "platform/Translations.h"

namespace platform {

// The automation class of a program, serving the text commands of its window
// and taking over its hook.
template <class Window>
class WindowAutomation : public AutomationServer {
 public:
  using WindowType = Window;

  explicit WindowAutomation(const AutomationClass& cls, QObject* parent = nullptr) : AutomationServer(cls, parent) {}

  // The window that serves the objects and holds the hook; nullptr before
  // the window is destroyed.
  void Attach(Window* window) {
    SetTarget(window);
    SetHook(window != nullptr ? &window->OnAutoRefresh : nullptr);
  }
};

// The one line a running program prints on its standard output once its
// window and automation class are up (without a display nothing else shows
// that it runs): its working folder, how automation stands, and what the
// program adds about itself.
inline std::string StartLine(const AutomationClass& cls, const AutomationServer& automation, bool served,
                             const std::string& details) {
  std::error_code ec;
  const std::string program(cls.library);
  std::string line = program + " runs: working folder " + std::filesystem::current_path(ec).string() + "; ";
  if (served) {
    line += "automation on the session bus as " + cls.BusName();
  } else if (!QDBusConnection::sessionBus().isConnected()) {
    line += "automation off: no session bus (start " + program + " in a desktop session, or under dbus-run-session)";
  } else {
    line += "automation off: " + automation.ErrorText().toStdString();
  }
  if (!details.empty()) line += "; " + details;
  return line;
}

// The program body: one copy per user session (a second one ends at once
// with exit code 0), the start switches and the activation file, the working
// folder, then the application (the toolkit's texts in Russian), the
// automation class on the bus and the window. Started by a client through the bus ("AUTOMATION" or "EMBEDDING"),
// the program also ends when the last automation object is released. However
// it ends, by its window, by a signal or by the desktop session, the window's
// destruction runs with all its saves. Prepare, when given, runs once the
// application exists, before the automation class and the window; Describe,
// when given, adds what the program says of itself to its start line.
template <class Application, class Automation>
int RunWindowServer(const AutomationClass& cls, int argc, char* argv[], const std::function<void()>& Prepare = {},
                    const std::function<std::string(const typename Automation::WindowType&)>& Describe = {}) {
  ServerProgram program(cls);
  if (!program.Start(argc, argv)) return program.ExitCode();
  const bool byBus = program.Mode() == StartMode::Automation;

  // A session without a display (a copy the bus starts on a headless
  // station, a service login) runs the window on the offscreen platform
  // rather than failing to start.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application app(argc, argv);
  if (InstallToolkitTranslations(app) == nullptr)
    std::fprintf(stderr, "%s: Qt's Russian translations are not installed (qt6-translations-l10n)\n", argv[0]);
  ShutdownSignals shutdown;
  if (Prepare) Prepare();

  Automation automation(cls);
  const bool served = automation.Publish();
  if (!served && byBus) {
    // No client could ever reach a copy the bus started, nor release it.
    std::fprintf(stderr, "%s: %s\n", argv[0], automation.ErrorText().toUtf8().constData());
    return 1;
  }
  if (byBus) QObject::connect(&automation, &AutomationServer::LastObjectReleased, &EndEventLoop);

  int exitCode;
  {
    typename Automation::WindowType window;
    automation.Attach(&window);
    window.show();
    std::printf("%s\n", StartLine(cls, automation, served, Describe ? Describe(window) : std::string()).c_str());
    std::fflush(stdout);
    exitCode = Application::exec();
    automation.Attach(nullptr);
  }
  return exitCode;
}

}  // namespace platform
