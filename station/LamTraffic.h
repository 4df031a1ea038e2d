#pragma once
// The module line's traffic as the window's exchange memos show it.
#include "platform/StringList.h"

class TFelLam;

namespace station {

// The line's traffic as the memos show it, each list under its caption, as
// the line held it at its last event: after a data cycle (0) the answers
// from the modules and the named values to the client, after a request (1)
// the text from the client and the requests to the modules. The window
// keeps it for a page made later: the line empties its answers after each cycle.
struct TLamTraffic {
  // The lists of event v (0 or 1), copied through the line's scratch list under its lock.
  void Take(TFelLam& Lam, int v);
  platform::TStringList PriemFromLam;
  platform::TStringList SendToClient;
  platform::TStringList PriemFromClient;
  platform::TStringList SendToLam;
};

}  // namespace station
