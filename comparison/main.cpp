// Zelbo: the comparison program. One copy per user session; started by hand
// it shows its window, started by a client through the bus ("AUTOMATION" or
// "EMBEDDING") it also ends when the last automation object is released.
#include <QApplication>

#include "comparison/UTlbZelbo.h"
#include "comparison/UZelbo.h"
#include "platform/AutomationClass.h"
#include "automation/WindowServer.h"

int main(int argc, char* argv[]) {
  return platform::RunWindowServer<QApplication, TAutoZelbo>(platform::kAutoZelbo, argc, argv);
}
