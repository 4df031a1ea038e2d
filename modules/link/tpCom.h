#pragma once
// Serial-port routines of the module line around the links' COM ports
// (each link opens its own port, Ttp9171::OpenComPort).
#include <cstdint>

namespace tpCom {

// True when COMn can be opened at this moment (shared); closed again at once.
bool ProbeComPort(int32_t comNo);

// DTR and RTS of tp9171::Links[linkIndex] and of the service link; only on
// an open port.
void SetDtr(bool on, int32_t linkIndex);
void SetRts(bool on, int32_t linkIndex);
void SetAdapterDtr(bool on);
void SetAdapterRts(bool on);

}  // namespace tpCom
