#pragma once
// An orderly end of the program from outside: SIGTERM, SIGINT and SIGHUP (the
// end of the session), and the desktop session's request to quit (the
// application's Quit event), end the Qt event loop, so that main goes on with
// the window's destruction and all its saves. The close query is not
// consulted.
#include <QObject>

class QSocketNotifier;

namespace platform {

// Ends the event loop with exit code 0 without asking the windows to close
// (QCoreApplication::quit would let a window refuse).
void EndEventLoop();

// Catches the three signals while it lives (one per process); the handler
// only writes the signal to a pipe, which the event loop reads. Create it
// after the application object, which it watches for Quit.
class ShutdownSignals : public QObject {
  Q_OBJECT

 public:
  explicit ShutdownSignals(QObject* parent = nullptr);
  // Restores the handlers that were there before.
  ~ShutdownSignals() override;

 protected:
  // A Quit event would first ask every window to close, and a window may
  // refuse; it ends the event loop instead.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Drain();

  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
