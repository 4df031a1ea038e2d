#include "modules/drivers/tpRsxx.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "modules/link/tp9171.h"
#include "platform/Numbers.h"

namespace {

constexpr int32_t kCmdWritePorts = 1;
constexpr int32_t kCmdReadPorts = 2;
constexpr int32_t kCmdWriteDisplay = 2;
constexpr size_t kDisplayDigits = 4;
constexpr const char* kOverflowMark = "----";

// A write's reply: its result, or -1 when negative.
int32_t WriteResult(int32_t reply) { return reply >= 0 ? reply : -1; }

uint8_t Nibbles(char high, char low) { return static_cast<uint8_t>((high & 0x0F) << 4 | (low & 0x0F)); }

}  // namespace

int32_t TtpRsxx::ReadPorts() {
  Ttp9171* link = OnlineLink();
  if (link == nullptr) return -1;
  if (Exchange(*link, kCmdReadPorts) < 0 || link->RecvLen < 4) {
    SetStatus(stFailed);
    return -1;
  }
  SetStatus(stOk);
  std::copy_n(link->Buf.begin(), P.size(), P.begin());
  return 0;
}

int32_t TtpRsxx::WritePorts() {
  Ttp9171* link = OnlineLink();
  if (link == nullptr) return -1;
  return WriteResult(Exchange(*link, kCmdWritePorts, P));
}

int32_t TtpRsxx::WriteDisplay(uint8_t Lead, const std::array<double, 8>& V) {
  Ttp9171* link = OnlineLink();
  if (link == nullptr) return -1;
  std::array<uint8_t, 17> payload{Lead};
  for (size_t k = 0; k < V.size(); ++k) {
    const std::array<uint8_t, 2> digits = BcdDigits(V[k]);
    payload[1 + 2 * k] = digits[0];
    payload[2 + 2 * k] = digits[1];
  }
  return WriteResult(Exchange(*link, kCmdWriteDisplay, payload));
}

std::array<uint8_t, 2> BcdDigits(double x) {
  // The value as the panel's single-precision number; times ten it is exact
  // in a double.
  const double tenths = static_cast<double>(static_cast<float>(x)) * 10;
  std::string text = std::isfinite(tenths) ? std::to_string(platform::RoundHalfEven(tenths)) : "";
  if (text.empty() || text.size() > kDisplayDigits) text = kOverflowMark;
  text.insert(0, kDisplayDigits - text.size(), '0');
  return {Nibbles(text[0], text[1]), Nibbles(text[2], text[3])};
}
