/*
 * Reaches the COM port of a configured link, chosen by its index, or the COM port of the service
 * link, and sets that port's DTR and RTS lines. An index outside 1..4 or an empty slot does
 * nothing. ProbeComPort hands the COM number's device name to the serial port's Probe.
 */
#include "modules/link/tpCom.h"

#include "modules/link/tp9171.h"
#include "platform/SerialPort.h"

namespace tpCom {
namespace {

// Slot 0 of Links is never reached here, because links are counted from 1 to 4.
platform::SerialPort* PortOf(int32_t linkIndex) {
  if (linkIndex < 1 || linkIndex > 4 || !tp9171::Links[linkIndex]) return nullptr;
  return &tp9171::Links[linkIndex]->Com;
}

platform::SerialPort* AdapterPort() { return tp9171::AdapterLink ? &tp9171::AdapterLink->Com : nullptr; }

}  // namespace

bool ProbeComPort(int32_t comNo) { return platform::SerialPort::Probe(platform::ComDevice(comNo)); }

void SetDtr(bool on, int32_t linkIndex) {
  if (auto* port = PortOf(linkIndex)) port->SetDtr(on);
}

void SetRts(bool on, int32_t linkIndex) {
  if (auto* port = PortOf(linkIndex)) port->SetRts(on);
}

void SetAdapterDtr(bool on) {
  if (auto* port = AdapterPort()) port->SetDtr(on);
}

void SetAdapterRts(bool on) {
  if (auto* port = AdapterPort()) port->SetRts(on);
}

}  // namespace tpCom
