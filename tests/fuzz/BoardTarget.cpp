// The PC link board: what its ports give the board routines of the link
// (generation detection, initialisation, rates, bytes with line-break
// detection, frames direct and routed, text and binary messages, the board's
// name), read from ports that return the bytes of the input. No real port
// is touched: the board routines run on this port access, and the process
// refuses direct port I/O anyway (FuzzSupport.h).
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "modules/link/tp9171.h"
#include "platform/Ticks.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

// Ports that give the bytes of a script, one byte a read. With `hold`, a
// port read keeps its value until the next write or pause, as the older
// board's registers stand between two commands; without it every read is a
// new value, as the newer board's controller gives them. A pause moves the
// line's clock on by up to 100 ms (so a handshake gives up after a few
// looks), past its end once the script is used up, when every port reads
// $FF as on a bus without a board.
class TScriptPorts final : public platform::PortIo {
 public:
  void Play(std::string_view script, bool hold) {
    script_ = script;
    pos_ = 0;
    hold_ = hold;
    held_.clear();
  }

  uint8_t PortIn(uint16_t port) override {
    if (const auto it = held_.find(port); it != held_.end()) return it->second;
    const uint8_t value = pos_ < script_.size() ? static_cast<uint8_t>(script_[pos_++]) : 0xFF;
    if (hold_) held_[port] = value;
    return value;
  }

  void PortOut(uint16_t, uint8_t) override { held_.clear(); }

  void Pause(Clock::time_point until) override {
    held_.clear();
    using std::chrono::milliseconds;
    const auto rest = std::chrono::ceil<milliseconds>(until - platform::TickNow()) + milliseconds(1);
    platform::TickSleep(std::max(milliseconds(1), pos_ < script_.size() ? std::min(rest, milliseconds(100)) : rest));
  }

 private:
  std::string_view script_;
  std::size_t pos_ = 0;
  bool hold_ = false;
  std::map<uint16_t, uint8_t> held_;
};

struct TBoardRig {
  TFakeLine Clock;  // the line's clock; the board carries no serial bytes
  std::shared_ptr<TScriptPorts> Ports = std::make_shared<TScriptPorts>();
};

TBoardRig& Rig() {
  Sandbox();
  static TBoardRig rig;
  return rig;
}

constexpr int32_t kBase = 0x300;

}  // namespace

// The first byte sets the board up: bit 0 the ports hold their values (the
// older generation), bit 1 the stand-alone service link rather than a polled
// one, bits 2-3 the channel, bit 4 frames routed through the hub (Link 6),
// bits 5-7 which other channels the configuration uses. The rest is what the
// ports give.
int Board(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TBoardRig& rig = Rig();
  const uint8_t setup = data[0];
  rig.Clock.Play("");
  rig.Ports->Play(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), (setup & 1) != 0);
  tp9171::SetPortAccess(rig.Ports);
  const int32_t channel = ((setup >> 2) & 3) + 1;
  tp9171::ChannelUsed.fill(false);
  tp9171::ChannelUsed[static_cast<std::size_t>(4 + channel - 1)] = true;
  for (int k = 0; k < 3; ++k)
    if ((setup >> (5 + k)) & 1) tp9171::ChannelUsed[static_cast<std::size_t>(4 + (channel + k) % 4)] = true;

  {
    Ttp9171 link;
    link.SetPortAddr(kBase);
    link.SetBoardNumber(1);
    link.SetLinkKind(4);
    link.SetChannel(channel);
    link.SetBaud(9600);
    link.SetAddress(1);
    if ((setup & 0x10) != 0) link.SetLink(6);
    if ((setup & 2) != 0) link.OpenAdapter(true);
    else link.Open(true);
    if (link.IsOpen()) {
      link.Identify();
      link.ResetModule();
      link.SetCmdCode(7);
      link.SendBinMsg(std::string("\x01\x02", 2));
      link.RecvBinMsg();
      link.SendTextMsg("get Rp6a 1");
      link.RecvTextMsg();
      // Long enough for the line-break detection to end in a new opening.
      for (int i = 0; i < 40; ++i) link.ReadByte(channel);
      Check(link.RecvLen >= 0 && static_cast<std::size_t>(link.RecvLen) <= link.Buf.size(), "a reply longer than the buffer");
      Check(link.RecvText.size() <= 255 * 3, "a message longer than any a board line carries");
      link.Open(false);
    }
  }
  tp9171::ReadBoardName(kBase + 2 * (channel - 1));
  tp9171::SetPortAccess(nullptr);
  return 0;
}

}  // namespace fuzz
