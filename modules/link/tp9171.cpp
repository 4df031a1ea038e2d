/*
 * Implements the link in several parts: setters that keep values in range; opening on a board, a
 * server line or a COM port; byte I/O that BoardOpen routes to the board or the COM port; and
 * module frames. Frames, including routed polls, are built by FrameCodec into out_ and their
 * replies decoded into Buf and RecvLen. Identification, reset and the text and binary messages
 * build on these. Open picks the medium from LinkKind and SrvAppId, then recomputes IsOpenFlag
 * from the three medium flags, which the message routines check first. Every COM byte wait and
 * every WaitMs is cut to the bound set by BoundWaits, which is held in an atomic so a closing
 * thread can set it while another waits. Failed replies and failed routed polls raise ErrCount,
 * which stops at its maximum.
 */
#include "modules/link/tp9171.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

#include "modules/link/FrameCodec.h"
#include "platform/Codec.h"
#include "platform/Ticks.h"

namespace {

constexpr int kByteTimeoutMs = 300;
constexpr int kRoutedTimeoutMs = 1000;
// Routed polls that bring nothing follow each other at most this often: a
// line without a medium (a server line) fails a poll at once.
constexpr std::chrono::milliseconds kPollSlice{20};
constexpr uint8_t kTextStart = 0x1F;
constexpr uint8_t kTextEnd = 0x1A;
constexpr size_t kTextMax = 160;
constexpr size_t kBinMax = 255;
constexpr int32_t kTooLong = -2;
constexpr size_t kTextFrameMax = 256;
constexpr size_t kRecvTextMax = 255;
constexpr int kCmdReset = 0;
constexpr int kCmdIdentify = 7;
constexpr int kNameMax = 8;

const char* const kNotSelected = "Не выбрана плата или COM-порт ";

// Links 1..20 are sent as routed frames through the hub; links 0 and 21..23 are sent direct.
bool IsRouted(int32_t link) { return link >= 1 && link <= 20; }

std::string BytesOf(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// An error counter stops at its largest value rather than overflowing.
void CountError(int32_t& count) {
  if (count < std::numeric_limits<int32_t>::max()) ++count;
}

}  // namespace

// --- Settings ---

void Ttp9171::SetResonator(int32_t hz) {
  if (hz >= 1000000 && hz <= 32000000) Resonator = hz;
  else ErrorText = "Резонатор д.б. в пределах 1000000..32000000 Гц";
}

void Ttp9171::SetCmdCode(int32_t n) {
  if (n >= 0 && n < 8) CmdCode = n;
}

void Ttp9171::SetLinkKind(uint8_t kind) { LinkKind = kind; }

void Ttp9171::SetChannel(int32_t n) {
  if (n >= 1 && n <= 36) Channel = n;
}

void Ttp9171::SetAddress(int32_t n) {
  if (n >= 0 && n <= 255) Address = static_cast<uint32_t>(n);
}

void Ttp9171::SetLink(int32_t n) {
  if (n >= 1 && n <= 23) Link = n;
}

void Ttp9171::SetBoardNumber(int32_t n) {
  if (n >= 1 && n <= 4) BoardNumber = n;
}

void Ttp9171::SetBaud(int32_t rate) {
  // The match is on hundreds, so 9600 and 9650 both give code 3. Any rate not listed, 4800
  // included, gives code 2.
  switch (rate / 100) {
    case 12: BaudCode = 0; break;
    case 24: BaudCode = 1; break;
    case 96: BaudCode = 3; break;
    case 192: BaudCode = 4; break;
    case 384: BaudCode = 5; break;
    case 576: BaudCode = 6; break;
    case 1152: BaudCode = 7; break;
    default: BaudCode = 2;
  }
}

namespace {
constexpr int32_t kRates[8] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int32_t kPorts[8] = {0x100, 0x108, 0x110, 0x118, 0x300, 0x308, 0x310, 0x318};
}  // namespace

void Ttp9171::SetPortAddr(int32_t base) {
  const auto* it = std::find(std::begin(kPorts), std::end(kPorts), base);
  // The code is the base's position in kPorts; an unknown base gives 4, the position of 0x300.
  PortCode = static_cast<uint8_t>(it != std::end(kPorts) ? it - std::begin(kPorts) : 4);
}

int32_t Ttp9171::CodeToBaud(int32_t code) { return code >= 1 && code <= 7 ? kRates[code] : 1200; }

int32_t Ttp9171::CodeToPort(int32_t code) { return code >= 0 && code <= 7 ? kPorts[code] : 0x300; }

uint8_t Ttp9171::RateToCode(int32_t rate) {
  const auto* it = std::find(std::begin(kRates), std::end(kRates), rate);
  // Only exact rates match: 9601 gives code 0, the 1200 rate.
  return static_cast<uint8_t>(it != std::end(kRates) ? it - std::begin(kRates) : 0);
}

// --- Opening ---

void Ttp9171::Open(bool value) {
  // LinkKind 4 means the board whatever SrvAppId holds; otherwise a non-zero SrvAppId makes the
  // COM-kind link a server line.
  if (LinkKind == 4) OpenBoard(value);
  else if (SrvAppId != 0) OpenLine8363(value);
  else OpenCom(value);
  // Recomputed after every open and every close, so IsOpenFlag always follows the medium flags.
  UpdateOpenFlag();
}

void Ttp9171::OpenAdapter(bool value) {
  if (LinkKind == 4) OpenBoardAdapter(value);
  else OpenCom(value);
  UpdateOpenFlag();
}

void Ttp9171::OpenCom(bool value) {
  ErrorText.clear();
  // The port is closed first on both paths, so reopening at another rate releases the old port
  // before opening the new one.
  Com.Close();
  ComOpen = false;
  if (!value) return;
  // LinkKind 0..3 selects COM1..COM4, and the stored BaudCode supplies the rate.
  if (OpenComPort(LinkKind + 1, CodeToBaud(BaudCode)) == -1) {
    ErrorText = "COM-порт занят";
    return;
  }
  // On success the other two medium flags are cleared, so ReadByte and WriteByte go to the port
  // and not to a board.
  ComOpen = true;
  BoardOpen = false;
  LineOpen = false;
}

int32_t Ttp9171::OpenComPort(int32_t comNo, int32_t rate) {
  // The rate goes through RateToCode and back, so a rate missing from the table opens the port at
  // 1200.
  return Com.Open(platform::ComDevice(comNo), CodeToBaud(RateToCode(rate))) ? 1 : -1;
}

// --- Bytes ---

int32_t Ttp9171::WriteByte(int32_t channel, uint8_t b) {
  // The board write routine takes the 0-based channel index, hence channel - 1; BoardReadByte is
  // given the 1-based channel as it stands.
  return BoardOpen ? BoardWriteByte(channel - 1, b) : ComWriteByte(b);
}

int32_t Ttp9171::ReadByte(int32_t channel) { return BoardOpen ? BoardReadByte(channel) : ComReadByte(); }

namespace {

// The bound of every wait, as the steady clock's count; 0 none.
std::atomic<platform::TickClock::rep> gWaitBound{0};

int ByteWaitMs() { return static_cast<int>(tp9171::BoundedWait(std::chrono::milliseconds(kByteTimeoutMs)).count()); }

}  // namespace

void tp9171::BoundWaits(platform::TickClock::time_point deadline) {
  // A default time_point is stored as 0, the marker for no bound. A real deadline is stored as its
  // tick count so that it fits the atomic.
  gWaitBound = deadline == platform::TickClock::time_point{} ? 0 : deadline.time_since_epoch().count();
}

platform::TickClock::time_point tp9171::WaitBound() {
  const platform::TickClock::rep bound = gWaitBound.load();
  return bound == 0 ? platform::TickClock::time_point::max()
                    : platform::TickClock::time_point(platform::TickClock::duration(bound));
}

std::chrono::milliseconds tp9171::BoundedWait(std::chrono::milliseconds limit) {
  const platform::TickClock::time_point bound = WaitBound();
  if (bound == platform::TickClock::time_point::max()) return limit;
  // Rounded up, so a bound 0.4 ms away still grants 1 ms. The clamp turns a passed bound into 0
  // and never lengthens limit. Example: limit 300 ms with the bound 120.3 ms away gives 121 ms.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(bound - platform::TickNow());
  return std::clamp(left, std::chrono::milliseconds(0), limit);
}

// Without an open port (a server line has none) a byte fails at once.
int32_t Ttp9171::ComWriteByte(uint8_t b) { return Com.WriteByte(b, ByteWaitMs()) ? 1 : -1; }

int32_t Ttp9171::ComReadByte() {
  const int b = Com.ReadByte(ByteWaitMs());
  // After a failed read, the port's error code and queue state are kept for the link's users to
  // inspect.
  if (b < 0) {
    CommErrors = static_cast<uint32_t>(Com.LastError());
    ComStat = Com.Queues();
  }
  return b;
}

namespace {
std::atomic<Ttp9171::TWaitHook> gWaitHook{nullptr};
}  // namespace

void Ttp9171::WaitMs(int32_t ms) {
  // The wait is cut to the bound first; past the bound it is skipped entirely, hook included.
  ms = static_cast<int32_t>(tp9171::BoundedWait(std::chrono::milliseconds(ms)).count());
  if (ms <= 0) return;
  if (const TWaitHook hook = gWaitHook.load()) hook(ms);
  else platform::TickSleep(std::chrono::milliseconds(ms));
}

void Ttp9171::SetWaitHook(TWaitHook hook) { gWaitHook = hook; }

// --- Frames ---

// A board takes each byte with a handshake of its own; a COM port takes the
// frame whole, the same bytes on the wire without a call for each.
void Ttp9171::WriteFrame(int32_t channel) {
  // out_ must already hold the frame built by the caller's encoder.
  if (BoardOpen)
    for (uint8_t b : out_) WriteByte(channel, b);
  else
    Com.Write(out_.data(), out_.size(), ByteWaitMs());
}

int32_t Ttp9171::SendFrame(int32_t channel, int32_t link, uint32_t address, int32_t cmd, int32_t count) {
  if (IsRouted(link)) return SendRoutedFrame(channel, link, address, cmd, count);
  // A negative count is taken as an empty payload.
  const size_t n = static_cast<size_t>(std::max(count, 0));
  // This is checked before encoding, so out_ keeps the previous frame and nothing is written.
  if (n > frame::kMaxDirectPayload) return kTooLong;
  frame::EncodeDirect(out_, frame::CmdByte(address, cmd), Buf.data(), n);
  WriteFrame(channel);
  return 0;
}

int32_t Ttp9171::SendRoutedFrame(int32_t channel, int32_t link, uint32_t address, int32_t cmd, int32_t count) {
  const size_t n = static_cast<size_t>(std::max(count, 0));
  if (n > frame::kMaxRoutedPayload) return kTooLong;
  frame::EncodeRouted(out_, static_cast<uint8_t>(link), frame::CmdByte(address, cmd), Buf.data(), n);
  WriteFrame(channel);
  // The acknowledgement's result is discarded, but a failed one still counts in ErrCount. It also
  // overwrites Buf and RecvLen.
  RecvFrame(channel);  // the hub's acknowledgement
  return 0;
}

int32_t Ttp9171::RecvFrame(int32_t channel) {
  // The decoder pulls bytes through ReadByte, so each byte gets its own 300 ms or bounded wait.
  const int result = frame::DecodeReply([&] { return ReadByte(channel); }, Buf.data(), RecvLen);
  if (result != frame::kOk) CountError(ErrCount);
  return result;
}

int32_t Ttp9171::RecvReply(int32_t channel, int32_t link) {
  return IsRouted(link) ? RecvRouted(channel, link) : RecvFrame(channel);
}

std::string Ttp9171::PollRouted(int32_t channel, int32_t link) {
  frame::EncodePoll(out_, static_cast<uint8_t>(link));
  WriteFrame(channel);
  if (RecvFrame(channel) != frame::kOk) return "";
  // Reply payload: byte 0 the last index L of the text, byte 1 not used,
  // bytes 2..L the text; never past the payload actually received.
  const int last = std::min<int>(Buf[0], RecvLen - 1);
  // A last below 2 leaves no text byte, so the result is an empty string, which RecvRouted treats
  // as no answer yet.
  return last < 2 ? "" : BytesOf(&Buf[2], static_cast<size_t>(last - 1));
}

int32_t Ttp9171::RecvRouted(int32_t channel, int32_t link) {
  const auto start = platform::TickNow();
  for (;;) {
    const auto poll = platform::TickNow();
    const std::string text = PollRouted(channel, link);
    if (!text.empty()) {
      // The text is copied back to the start of Buf and zero-terminated, replacing the poll reply
      // it came from.
      std::copy(text.begin(), text.end(), Buf.begin());
      Buf[text.size()] = 0;
      // The routed module's payload is what its users read from Buf.
      RecvLen = static_cast<int32_t>(text.size());
      return 0;
    }
    const auto now = platform::TickNow();
    // Polling gives up after 1000 ms or at the closing bound, whichever comes first.
    if (now - start > std::chrono::milliseconds(kRoutedTimeoutMs) || now >= tp9171::WaitBound()) {
      CountError(ErrCount);
      return -1;
    }
    // Polls that fail fast are spaced to one per 20 ms; a poll that already took longer is
    // repeated at once.
    if (now - poll < kPollSlice) platform::TickSleep(std::chrono::ceil<std::chrono::milliseconds>(poll + kPollSlice - now));
  }
}

// --- Identification and reset ---

std::string Ttp9171::Identify() {
  if (!IsOpenFlag) return "";
  // A COM link sends on its COM number, and a board link on the field Channel.
  const int32_t channel = LinkKind < 4 ? GetComNumber() : Channel;
  SendCmd(channel, Link, Address, kCmdIdentify);
  const int32_t result = RecvReply(channel, Link);
  // A result of -1 gives the name "?" and -3 an empty name; any other result takes the name from
  // Buf.
  if (result == -1) ModuleName.assign(1, '?');
  else if (result == -3) ModuleName.clear();
  else {
    const uint8_t* begin = Buf.data();
    // The name is at most eight bytes, and shorter when a zero byte ends it first; a negative
    // RecvLen gives an empty name.
    const uint8_t* end = begin + std::clamp(RecvLen, 0, kNameMax);
    ModuleName = platform::FromCp1251(std::string(begin, std::find(begin, end, 0)));
  }
  return ModuleName;
}

int32_t Ttp9171::ResetModule() {
  SendCmd(Channel, Link, Address, kCmdReset);
  const int32_t result = RecvReply(Channel, Link);
  if (result == -1) {
    ErrorText = "Команда \"СБРОС\" не проходит";
    return -1;
  }
  if (result == -3) {
    ErrorText = "Модуль на линии не обнаружен";
    return -3;
  }
  return 0;
}

// --- Text and binary messages ---

void Ttp9171::SendTextMsg(const std::string& text) {
  ErrorText.clear();
  LastSent.clear();
  const std::string bytes = platform::ToCp1251(text);
  // The limit counts Windows-1251 bytes, not the UTF-8 input.
  if (bytes.size() > kTextMax) {
    ErrorText = "Сообщение д.б. <= 160 байт";
    return;
  }
  if (!IsOpenFlag) {
    ErrorText = kNotSelected;
    return;
  }
  // Only the text bytes are summed; the start bytes are not.
  unsigned sum = 0;
  WriteByte(Channel, kTextStart);
  WriteByte(Channel, kTextStart);
  for (char c : bytes) {
    WriteByte(Channel, static_cast<uint8_t>(c));
    sum += static_cast<uint8_t>(c);
  }
  // The checksum character is 0x30 plus the low four bits of the byte sum. Example: for text "AB",
  // 0x41 + 0x42 = 0x83 gives 0x33, the character '3'.
  WriteByte(Channel, static_cast<uint8_t>(0x30 | (sum & 0x0F)));
  WriteByte(Channel, kTextEnd);
  // LastSent keeps the UTF-8 text, not the wire bytes. It is set once every byte has gone to
  // WriteByte, whatever those calls returned.
  LastSent = text;
}

std::string Ttp9171::RecvTextMsg() {
  ErrorText.clear();
  RecvText.clear();
  if (!IsOpenFlag) {
    ErrorText = kNotSelected;
    return "";
  }
  // The first byte comes from the medium itself, without line-break detection.
  const int32_t b = BoardOpen ? BoardGetByte(Channel - 1) : ComReadByte();
  // Only -1 counts as a failure; the board's -2, no byte, falls to the next test and returns empty
  // without setting ErrorText.
  if (b == -1) {
    ErrorText = "Сбой при приеме по Link-линии ";
    return "";
  }
  // Any first byte other than the start byte ends the read without an error.
  if (b != kTextStart) return "";
  const std::string text = ReadTextFrame();
  // At most 255 wire bytes are converted.
  RecvText = platform::FromCp1251(text.substr(0, kRecvTextMax));
  return RecvText;
}

// After the opening $1F: up to three more $1F skipped, then the bytes up to
// $1A (at most 256); the text is all of them but the last, the checksum
// character, which is not verified. Empty on any time-out, and when no $1F
// came within one byte's time-out while other bytes kept coming.
std::string Ttp9171::ReadTextFrame() {
  // The search for the second start byte fails when a non-start byte arrives more than 300 ms
  // after the search began.
  const auto searchEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kByteTimeoutMs);
  int32_t b;
  do {
    b = ReadByte(Channel);
    if (b < 0 || (b != kTextStart && std::chrono::steady_clock::now() > searchEnd)) return "";
  } while (b != kTextStart);
  b = ReadByte(Channel);
  // Up to three more start bytes are skipped; a fourth extra one is kept as text.
  for (int skipped = 0; b == kTextStart && skipped < 3; ++skipped) b = ReadByte(Channel);
  std::string collected;
  while (b != kTextEnd) {
    if (b < 0) return "";
    collected += static_cast<char>(b);
    // The read stops at 256 bytes even without an end byte.
    if (collected.size() == kTextFrameMax) break;
    b = ReadByte(Channel);
  }
  if (collected.empty()) return "";
  // The last collected byte is taken as the checksum character and dropped.
  collected.pop_back();
  return collected;
}

int32_t Ttp9171::SendBinMsg(const std::string& bytes) {
  ErrorText.clear();
  LastSent.clear();
  // This 255-byte limit applies to routed and direct frames alike; the frame's own, smaller limit
  // is checked below.
  if (bytes.size() > kBinMax) {
    ErrorText = "длина строки д.б. < 256 байт";
    return kTooLong;
  }
  if (!IsOpenFlag) {
    ErrorText = "Канал не открыт ";
    return -1;
  }
  // The message is placed in Buf, where SendFrame takes its payload from.
  std::copy(bytes.begin(), bytes.end(), Buf.begin());
  if (SendFrame(Channel, Link, Address, CmdCode, static_cast<int32_t>(bytes.size())) == kTooLong) {
    // The frame's length byte would wrap: such a frame is never sent.
    const size_t most = IsRouted(Link) ? frame::kMaxRoutedPayload : frame::kMaxDirectPayload;
    // Example: on a routed link the most is 249 bytes, so the text reads "< 250".
    ErrorText = "длина строки д.б. < " + std::to_string(most + 1) + " байт";
    return kTooLong;
  }
  LastSent = bytes;
  return 0;
}

std::string Ttp9171::RecvBinMsg() {
  if (RecvReply(Channel, Link) == -1) return "";
  // Only -1 counts as no reply; after -3 the text is still taken from Buf. A reply of 255 bytes or
  // more gives an empty string.
  RecvText = RecvLen < 255 ? BytesOf(Buf.data(), static_cast<size_t>(std::max(RecvLen, 0))) : "";
  return RecvText;
}
