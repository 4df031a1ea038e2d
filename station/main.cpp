// Qen: the station program. One copy per user session; started by hand it
// shows its window, started by a client through the bus ("AUTOMATION" or
// "EMBEDDING") it also ends when the last automation object is released.
// Either way the window's destruction saves everything before the end, also
// when the program is told to end by a signal or by the desktop session.
#include <malloc.h>

#include <QApplication>
#include <QtGlobal>
#include <string>
#include <utility>

#include "exchange/FelLam.h"
#include "modules/link/tp9171.h"
#include "platform/AutomationClass.h"
#include "platform/Paths.h"
#include "platform/PortIo.h"
#include "automation/WindowServer.h"
#include "station/TlbQen.h"
#include "station/UQen.h"

int main(int argc, char* argv[]) {
  // The large automation replies (the all-data text runs to most of a
  // megabyte) pass through several buffers of that size per call: the text,
  // the bus string and the bus message. Kept in the heap between calls
  // rather than handed back to the system at each free, they cost no fresh
  // pages (a page fault each 4 kB) on the next call.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // The charts' axes read their label format with one regular expression,
  // a few times a refresh. Compiled to machine code, it would bring the
  // expression compiler's code (some hundreds of kB) and a block of
  // executable memory into the program for good; interpreted, it costs
  // neither, and a handful of matches a refresh need no compiled code. A
  // setting of the user's stands.
  if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT")) qputenv("QT_ENABLE_REGEXP_JIT", "0");
  // The link boards' ports, when the program file holds CAP_SYS_RAWIO;
  // without them a board link reports its board as not installed, and the
  // first one to open says why on standard error.
  const auto openBoardPorts = [] {
    std::string refused;
    auto ports = platform::OpenBoardPorts(refused);
    tp9171::SetPortAccess(std::move(ports), std::move(refused));
  };
  // The start line names the module line's folder and poll period.
  const auto describe = [](const TFQen& window) {
    const std::string& folder = window.FelLam1->PathCfg();
    return "module line folder " + folder + " (" + platform::MapPath(folder) + "), poll period " +
           std::to_string(window.FelLam1->MinTime()) + " ms";
  };
  return platform::RunWindowServer<QApplication, TAutoQen>(platform::kAutoQen, argc, argv, openBoardPorts, describe);
}
