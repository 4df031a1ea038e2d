// Main of the benchmarks that run engine or module-line components: an
// application object for their timers and posted events, and a temporary
// folder as QEN_ROOT, XDG_DATA_HOME and HOME, so nothing a benchmark writes
// lands in the user's own folders.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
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
