#include "modules/drivers/tpRpxx.h"

#include "modules/link/tp9171.h"

namespace {

constexpr int32_t kCmdRead = 2;
constexpr int32_t kCmdReadMore = 3;
constexpr double kDefaultDivisor = 100.0;
constexpr int32_t kChannelCodeMask = 4095;

int32_t Count24(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }
uint16_t Word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

TtpRpxx::TtpRpxx() { Divisor.fill(kDefaultDivisor); }

int32_t TtpRpxx::Exchange(int32_t channel, int32_t link, int32_t address, int32_t cmd, int32_t need,
                          const uint8_t** reply) {
  if (GetBoard() == 0) return -1;
  Ttp9171* l = LinkObject();
  if (l == nullptr || !l->IsOpen()) return 1;
  l->SendCmd(channel, link, static_cast<uint32_t>(address), cmd);
  // A short reply would leave earlier bytes of the buffer in the counts.
  if (l->RecvReply(channel, link) != 0 || l->RecvLen < need) return -1;
  *reply = l->Buf.data();
  return 0;
}

int32_t TtpRpxx::ReadCodes3(int32_t channel, int32_t link, int32_t address) {
  const uint8_t* p = nullptr;
  const int32_t result = Exchange(channel, link, address, kCmdRead, 9, &p);
  if (result != 0) return result;
  Code[0] = Count24(p);
  Code[1] = Count24(p + 3);
  Code[3] = Count24(p + 6);
  return 0;
}

int32_t TtpRpxx::ReadCodesA(int32_t channel, int32_t link, int32_t address) {
  return ReadThreeCodes(channel, link, address, kCmdRead, 1);
}

int32_t TtpRpxx::ReadCodesB(int32_t channel, int32_t link, int32_t address) {
  return ReadThreeCodes(channel, link, address, kCmdReadMore, 4);
}

int32_t TtpRpxx::ReadThreeCodes(int32_t channel, int32_t link, int32_t address, int32_t cmd, size_t first) {
  const uint8_t* p = nullptr;
  const int32_t result = Exchange(channel, link, address, cmd, 9, &p);
  if (result != 0) return result;
  for (size_t k = 0; k < 3; ++k) Code[first + k] = Count24(p + 3 * k);
  return 0;
}

int32_t TtpRpxx::ReadGroup(int32_t channel, int32_t link, int32_t address) {
  const uint8_t* p = nullptr;
  const int32_t result = Exchange(channel, link, address, kCmdRead, 19, &p);
  if (result != 0) return result;
  GroupNo = p[0];
  GroupRef = Word16(p + 1);
  for (size_t k = 0; k < 8; ++k) GroupCount[8 - k] = Word16(p + 3 + 2 * k);
  return 0;
}

int32_t TtpRpxx::ReadChannels(int32_t channel, int32_t link, int32_t address) {
  const int32_t commands[2] = {kCmdRead, kCmdReadMore};
  for (size_t half = 0; half < 2; ++half) {
    const uint8_t* p = nullptr;
    const int32_t result = Exchange(channel, link, address, commands[half], 16, &p);
    if (result != 0) return result;
    for (size_t k = 0; k < 8; ++k) ChannelCode[1 + 8 * half + k] = Word16(p + 2 * k) & kChannelCodeMask;
  }
  return 0;
}

void TtpRpxx::SetDivisor(int32_t k, double x) {
  SetStatus(stOk);
  if (k >= 1 && k <= 6) Divisor[static_cast<size_t>(k)] = x;
}

void TtpRpxx::SetOffset(int32_t k, double x) {
  SetStatus(stOk);
  if (k >= 1 && k <= 6) Offset[static_cast<size_t>(k)] = x;
}

bool TtpRpxx::Readout(TReadout readout, int32_t& result) {
  if (!GetOnLine() || GetBoard() == 0) return false;
  if (Ttp9171* l = LinkObject()) {
    l->SetChannel(GetChannel());
    l->SetAddress(GetAddress());
  }
  result = (this->*readout)(GetChannel(), GetLink(), GetAddress());
  SetStatus(result == 0 ? stOk : stFailed);
  return true;
}

void AddShunt(std::string& line, double r, const char* gap, const char* placeholder) {
  if (r >= 5) AddReal(line, gap, r);
  else line += placeholder;
}
