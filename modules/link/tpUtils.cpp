/*
 * Shared helpers of the module line: decimal and hex text of numbers, hex parsing, file checks, a
 * time-of-day tick count, a bounded message buffer, and hooks for beeps, configuration faults and
 * messages. Each hook falls back to standard error when it is unset. The hooks sit behind one
 * mutex and are copied out under it, so a handler runs without the lock held. CheckCfg uses
 * CfgPath to decide whether missing sample files are written.
 */
#include "modules/link/tpUtils.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"

std::string CfgPath = ".\\";
std::atomic<bool> LinksLoaded{false};

namespace {

// The limit of the message buffer, counted in UTF-8 characters rather than bytes.
constexpr size_t kMsgTextMax = 137;

std::mutex gHookMutex;
std::function<void()> gBeep;
std::function<void(const std::string&)> gConfigFault;
std::function<void(const std::string&)> gShowMessage;

std::mutex gMsgMutex;
std::string gMsgText;

// Length in characters of UTF-8 text, and its first n characters.
size_t CharCount(const std::string& s) {
  // Counts each byte that is not a continuation byte (10xxxxxx), so "Ая" is 4 bytes but 2
  // characters.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string FirstChars(const std::string& s, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Cuts at the byte where character n+1 starts, and text of n characters or fewer comes back
      // whole.
      if (chars == n) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

std::string Hex(uint32_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(digits, '0');
  // Fills from the rightmost digit four bits at a time, and bits beyond `digits` are dropped:
  // Hex(0x12345, 4) gives "2345".
  for (int i = digits - 1; i >= 0; --i, value >>= 4) s[i] = kDigits[value & 0x0F];
  return s;
}

// Copying under the lock lets the caller run the handler unlocked, so a handler that sets a hook
// does not deadlock on the non-recursive mutex.
template <class F>
F CopyHook(const F& hook) {
  std::lock_guard<std::mutex> lock(gHookMutex);
  return hook;
}

}  // namespace

std::string IntToText(int32_t value) { return std::to_string(value); }
std::string WordToHex(uint16_t value) { return Hex(value, 4); }
std::string DWordToHex(uint32_t value) { return Hex(value, 8); }
std::string ByteToHex(uint8_t value) { return Hex(value, 2); }

int32_t HexToInt(const std::string& utf8) {
  // Counted in the system's one-byte characters.
  const std::string text = platform::ToCp1251(utf8);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '$')) ++i;
  uint32_t value = 0;
  for (; i < text.size() && text[i] != '\0'; ++i) {
    char c = text[i];
    // Letters are folded to upper case, so "$3a0" and "$3A0" both give 3*256+10*16 = 928.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const int digit = (c >= '0' && c <= '9') ? c - '0' : static_cast<unsigned char>(c) - 'A' + 10;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return static_cast<int32_t>(value);
}

// Read through, so that a FIFO or a device in place of the file is refused
// at once rather than waited on.
bool TextFileExists(const std::string& name) {
  if (name.empty()) return false;
  std::string bytes;
  return platform::ReadFileWhole(platform::MapPath(name), bytes) == 0;
}

void CreateEmptyFile(const std::string& name) { platform::WriteFileWhole(platform::MapPath(name), ""); }

int32_t TimeTicks() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  ::localtime_r(&ts.tv_sec, &local);
  const int64_t ms = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + ts.tv_nsec / 1000000;
  // Milliseconds since local midnight in units of 55 ms: 01:00:00.000 is 3600000 ms, which gives
  // 65454.
  return static_cast<int32_t>(ms / 55);
}

void SignalBeep() {
  if (auto beep = CopyHook(gBeep)) {
    beep();
    return;
  }
  // With no handler set, the bell goes to standard error only when that is a terminal.
  if (::isatty(STDERR_FILENO)) std::fputc('\a', stderr);
}

void SetBeepHandler(std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(gHookMutex);
  gBeep = std::move(handler);
}

// Only these two spellings of the sample folder count as not the user's.
bool IsUserCfgFolder() { return CfgPath != ".\\smplcfg\\" && CfgPath != "smplcfg\\"; }

void CheckCfg(const std::string& fileName, const std::vector<std::string>& defaultLines) {
  // Files in a user folder are never created here.
  if (IsUserCfgFolder()) return;
  const std::string path = platform::MapPath(CfgPath + fileName);
  if (platform::FileExists(path)) return;
  std::string text;
  for (size_t i = 0; i < defaultLines.size(); ++i) {
    // Lines are joined by CRLF with no final line break and are stored in Windows-1251.
    if (i > 0) text += "\r\n";
    text += platform::ToCp1251(defaultLines[i]);
  }
  // The sample folder is made when it is missing, so that it gets its files.
  platform::ForceDirectories(platform::MapPath(CfgPath));
  platform::WriteFileWhole(path, text);
}

void AddMsgText(const std::string& text) {
  const std::string t = FirstChars(text, kMsgTextMax);
  const size_t len = CharCount(t);
  std::lock_guard<std::mutex> lock(gMsgMutex);
  // Once over the limit, the buffer is cleared. Otherwise old text is cut to make room, so with
  // 130 characters held and 10 added, it is cut to 127 and grows to 137.
  if (CharCount(gMsgText) > kMsgTextMax) gMsgText.clear();
  if (CharCount(gMsgText) + len > kMsgTextMax) gMsgText = FirstChars(gMsgText, kMsgTextMax - len);
  gMsgText += t;
}

void LogMsg(const std::string& text) {
  AddMsgText(text);
  std::lock_guard<std::mutex> lock(gMsgMutex);
  gMsgText.clear();
}

std::string MsgText() {
  std::lock_guard<std::mutex> lock(gMsgMutex);
  return gMsgText;
}

void SetConfigFaultHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(gHookMutex);
  gConfigFault = std::move(handler);
}

void ConfigFault(const std::string& message) {
  if (auto handler = CopyHook(gConfigFault)) {
    handler(message);
    return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
  // With no handler set, a configuration fault prints its message and ends the process with status
  // 1.
  std::exit(1);
}

void SetShowMessageHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(gHookMutex);
  gShowMessage = std::move(handler);
}

void ShowMessage(const std::string& text) {
  if (auto show = CopyHook(gShowMessage)) {
    show(text);
    return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}
