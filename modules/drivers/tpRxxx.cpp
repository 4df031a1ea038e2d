#include "modules/drivers/tpRxxx.h"

#include <algorithm>
#include <atomic>

#include "modules/link/tp9171.h"
#include "platform/Numbers.h"

namespace {

constexpr double kHighLimitMax = 2500.1;
constexpr double kLowLimitMin = -200;

bool InRange(int32_t n, int32_t low, int32_t high) { return n >= low && n <= high; }

// TtpRxxx::BoundEachExchange; 0 for none.
std::atomic<std::chrono::milliseconds::rep> gExchangeGrace{0};

}  // namespace

void TtpRxxx::SetBoard(int32_t n) {
  if (InRange(n, 1, 4)) Board = n;
}

void TtpRxxx::SetCom(int32_t n) {
  if (InRange(n, 1, 20)) Com = n;
}

void TtpRxxx::SetLink(int32_t n) {
  if (InRange(n, 1, 23)) Link = n;
}

void TtpRxxx::SetChannel(int32_t n) {
  if (InRange(n, 1, 4)) Channel = n;
}

void TtpRxxx::SetAddress(int32_t n) {
  if (InRange(n, 1, 14)) Address = n;
}

void TtpRxxx::SetHighLimit(double x) {
  Status = stOk;
  if (x <= kHighLimitMax) HighLimit = x;
  else Status = stHighLimit;
}

void TtpRxxx::SetLowLimit(double x) {
  Status = stOk;
  if (x >= kLowLimitMin) LowLimit = x;
  else Status = stLowLimit;
}

Ttp9171* TtpRxxx::LinkObject() const {
  if (Board < 1 || Board > 4 || NoLink) return nullptr;
  return tp9171::Links[static_cast<size_t>(Board)].get();
}

Ttp9171* TtpRxxx::OnlineLink() const {
  if (Board == 0 || !OnLine) return nullptr;
  Ttp9171* link = LinkObject();
  return link != nullptr && link->IsOpen() ? link : nullptr;
}

void TtpRxxx::BoundEachExchange(std::chrono::milliseconds grace) { gExchangeGrace = grace.count(); }

int32_t TtpRxxx::Exchange(Ttp9171& link, int32_t cmd, std::span<const uint8_t> payload) const {
  if (const auto grace = gExchangeGrace.load(); grace != 0)
    tp9171::BoundWaits(platform::TickNow() + std::chrono::milliseconds(Unanswered ? 0 : grace));
  std::copy(payload.begin(), payload.end(), link.Buf.begin());
  link.SendFrame(Channel, Link, static_cast<uint32_t>(Address), cmd, static_cast<int32_t>(payload.size()));
  const int32_t result = link.RecvReply(Channel, Link);
  Unanswered = result == -1;
  return result;
}

void TtpRxxx::Open(bool AOpen) {
  Reply.clear();
  OnLine = false;
  if (!AOpen) return;
  if (Board == 0) {
    Status = stNoBoard;
    return;
  }
  if (!Enabled) {
    Status = stDisabled;
    return;
  }
  Ttp9171* link = LinkObject();
  if (link == nullptr || !link->IsOpen()) {
    Status = stLinkClosed;
    return;
  }
  link->SetChannel(Channel);
  link->SetAddress(Address);
  link->SetLink(Link);
  Reply = link->Identify();
  if (Reply == "?") Status = stOffline;
  else if (!Reply.empty()) OnLine = true;
  else Status = stFailed;
}

std::string FixedText(double value, int width, int decimals) {
  std::string text = platform::FormatFixed(value, decimals, '.');
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}
