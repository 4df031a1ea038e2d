/*
 * Turns the three ending signals and the application's Quit event into an end of the Qt event
 * loop. The handler only writes the signal number into a nonblocking pipe; a notifier on its read
 * end runs Drain in the event loop, which empties the pipe and exits.
 */
#include "platform/Shutdown.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, for the signal handler; -1 while no
// ShutdownSignals lives.
std::atomic<int> writeEnd{-1};
// The handlers in place before the constructor, indexed like kSignals and put back by the
// destructor.
struct sigaction previous[std::size(kSignals)];

void OnSignal(int signo) {
  // errno is saved and restored because the write inside the handler may change it under the
  // interrupted code.
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  const int fd = writeEnd.load();
  // A full pipe already holds a request to end; nothing more to do.
  if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
  }
  errno = saved;
}

}  // namespace

void EndEventLoop() { QCoreApplication::exit(0); }

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent) {
  Q_ASSERT(writeEnd.load() < 0);
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("cannot catch the signals that end the program");
    return;
  }
  writeEnd.store(pipe_[1]);
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::Drain);
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previous[i]);
}

ShutdownSignals::~ShutdownSignals() {
  if (notifier_ == nullptr) return;
  // The handlers go back first, so a signal that comes later no longer reaches OnSignal while the
  // pipe closes.
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
  writeEnd.store(-1);
  delete notifier_;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

bool ShutdownSignals::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
  EndEventLoop();
  return true;
}

void ShutdownSignals::Drain() {
  char buf[64];
  while (::read(pipe_[0], buf, sizeof buf) > 0) {
  }
  EndEventLoop();
}

}  // namespace platform
