// The floor of an automation call: a minimal service on the same bus that
// answers as the station program does. Its bus name is the first argument,
// the text it answers with the second (or what a client has it hold); it
// prints "ready" once it serves, and runs until it is ended.
#include <QCoreApplication>
#include <cstdio>

#include "bench/support/EchoObject.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  TEcho echo(argc > 2 ? QString::fromUtf8(argv[2]) : QString());
  if (!echo.Publish(QString::fromLocal8Bit(argv[1]))) return 1;
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}
