// Main of the benchmarks that run engine or module-line components: an
// application object for their timers and posted events, and a temporary
// folder as QEN_ROOT, XDG_DATA_HOME and HOME, so nothing a benchmark writes
// lands in the user's own folders. Built with QEN_BENCH_WIDGETS for the
// benchmarks of windows: an application with widgets, on the offscreen
// platform unless the environment names another.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>

#ifdef QEN_BENCH_WIDGETS
#include <QApplication>
using TBenchApplication = QApplication;
#else
#include <QCoreApplication>
using TBenchApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
#ifdef QEN_BENCH_WIDGETS
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
  TBenchApplication app(argc, argv);
  QTemporaryDir root;
  const QByteArray dir = root.path().toUtf8();
  ::setenv("QEN_ROOT", dir.constData(), 1);
  ::setenv("XDG_DATA_HOME", dir.constData(), 1);
  ::setenv("HOME", dir.constData(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
