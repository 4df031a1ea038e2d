#include "modules/drivers/tpRkhh.h"

#include <algorithm>
#include <cmath>

#include "platform/Codec.h"

namespace {

constexpr int32_t kCmdMemory = 5;
constexpr int32_t kCmdEms = 6;
constexpr double kRkhhQuartz = 7374.76925;  // kHz
constexpr int32_t kMemText = 16;
constexpr int32_t kRkjjBlock = 18;
// Half a divider travels as 16 bits.
constexpr double kDividerLimit = 131072;
const char* const kMemFailed = "Err7";

uint8_t PackedDigits(int high, int low) { return static_cast<uint8_t>(high * 16 + low); }

}  // namespace

TtpRkhh::TtpRkhh() : TtpRkhh({kMemText, true, true}, 1, 0) {}

TtpRkhh::TtpRkhh(TMemForm form, uint8_t outputs, uint8_t relays)
    : TtpRkbase(kRkhhQuartz, outputs, relays), MemForm(form) {}

TtpRkjj::TtpRkjj() : TtpRkhh({kRkjjBlock, false, false}, 1, 0) {}
TtpRkmm::TtpRkmm() : TtpRkhh({kMemText, false, true}, 1, 0) {}
TtpRkff::TtpRkff() : TtpRkhh({kMemText, true, true}, 0, 0) {}

int32_t TtpRkhh::ReadEms() {
  const uint8_t* p = nullptr;
  const int32_t result = Exchange(kCmdEms, nullptr, 0, 8, &p);
  if (result < 0) return -1;
  Ems1 = static_cast<int32_t>(Le32(p));
  Ems2 = static_cast<int32_t>(Le32(p + 4));
  return result;
}

bool TtpRkhh::DividerInRange(double D) { return D >= 0 && D < kDividerLimit; }

void TtpRkhh::SetDivider(double& divider, double D) {
  if (DividerInRange(D)) divider = D;
  else SetStatus(stOutOfRange);
}

std::array<uint8_t, 4> TtpRkhh::PackDivider(double D) {
  const double h = D / 2;
  const auto whole = static_cast<uint32_t>(h);
  const long double fraction = static_cast<long double>(h) - whole;
  const auto f = static_cast<int>(fraction * 10000.0L);
  return {static_cast<uint8_t>((whole >> 8) & 0xFF), static_cast<uint8_t>(whole & 0xFF),
          PackedDigits(f / 1000, f % 1000 / 100), PackedDigits(f % 100 / 10, f % 10)};
}

int32_t TtpRkhh::WriteDelit(double D1, double D2) {
  if (!DividerInRange(D1) || !DividerInRange(D2)) {
    SetStatus(stOutOfRange);
    return -1;
  }
  const std::array<uint8_t, 4> a = PackDivider(D1), b = PackDivider(D2);
  const uint8_t payload[] = {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};
  return Exchange(kCmdMemory, payload, 8, 0);
}

int32_t TtpRkhh::WriteMem(int32_t N, const std::string& Text) {
  const std::string bytes = platform::ToCp1251(Text);
  if ((N != 1 && N != 2) || bytes.size() != kMemText) return -1;
  uint8_t payload[1 + kMemText];
  payload[0] = static_cast<uint8_t>(4 + N);
  std::copy(bytes.begin(), bytes.end(), payload + 1);
  return Exchange(kCmdMemory, payload, 1 + kMemText, 0);
}

int32_t TtpRkhh::ReadMem(int32_t N, std::string& Text) {
  Text = kMemFailed;
  if (N != 1 && N != 2) return -1;
  const uint8_t payload[] = {static_cast<uint8_t>(4 + N)};
  const uint8_t* p = nullptr;
  const int32_t result = Exchange(kCmdMemory, payload, 1, MemForm.Length, &p);
  if (result < 0) return -1;
  std::string bytes(reinterpret_cast<const char*>(p), static_cast<size_t>(MemForm.Length));
  if (MemForm.BlankFree)
    std::replace_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }, '?');
  Text = MemForm.Text ? platform::FromCp1251(bytes) : bytes;
  return result;
}

int32_t TtpRkmm::ReadFlash(const std::string&, std::string& Result) {
  Result = kMemFailed;
  return -1;
}

int32_t TtpRkmm::WriteFlash(const std::string&) { return -1; }
