#pragma once
// The board lines of the module line: devices on the lines of the link boards
// (and COM ports) that modules report to (Link 1..20) get one status line per
// module as a text message, and may send requests back, which the module
// line carries out.
//
// Line addressing: Link L of 5..20 is board (L - 1) div 4, line channel
// (L - 1) mod 4 + 1; L of 1..4 is the board position of the first link with
// COM number L (1 when none has it), on the channel of the previous line of
// the same pass. The link is the one FindLinkByBoard finds for the board.
//
// Requests from a line: "get" requests are carried out; "set" requests only
// from a line that the configuration folder's tpLineSet.cfg names (one line
// number 5..20 per word, ";" comment lines), since a device on a line could
// otherwise change addresses, relays, outputs and the memory blocks the
// counter baselines rely on. Every request read is handed to the active
// component (OnLineRequest) with its line, carried out or refused.
//
// Worker thread only, inside the poll cycle or a "get" request run by it;
// LoadLineSettings runs when the line opens, before the worker exists.
#include <cstdint>

#include "platform/StationFiles.h"

class TDriverUnit;

namespace prbr32 {

// The file of the lines whose "set" requests are carried out.
constexpr const char* kLineSetFile = platform::StationFile(platform::TFileHome::ModuleLine, "tpLineSet.cfg");

// The status lines of the model's modules with Link 1..20; nothing for a
// model without status lines.
void SendStatusLines(TDriverUnit& unit);
// Three passes over the model's modules with a board line (Link 5..20): the
// line is polled for one request, which is carried out.
void ReadLineRequests(TDriverUnit& unit);

// CfgPath + tpLineSet.cfg; no file: no line may send "set".
void LoadLineSettings();
bool LineAcceptsSet(int32_t line);

}  // namespace prbr32
