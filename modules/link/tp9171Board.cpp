// The PC link board medium of Ttp9171: byte write and read on a board
// channel, line-break detection, the board's initialisation, its generation
// and its line rates, and the opening of a board link.
//
// Two generations of the four-channel board exist. The older one has four
// ports a group (P = base or (c and $0C)): a command is written to P+0 with
// the line number in P+1 and a data byte in the nibbles of P+2 (low) and
// P+3 (high); the board echoes the command in the high nibble of P+0 and
// gives its status in the high nibbles of the four ports. Consecutive
// commands of one kind alternate (6/4 writes, 7/5 reads), since the board
// starts a command only when P+0 changes. The newer one has a controller
// with a status port (Base + 2c: $40 not ready to take a byte, $80 no byte
// waiting, a byte to send written here) and a data port (Base + 2c + 1) per
// channel, and commands of its own ($AB, command, [parameter,] $0A), among
// them identification, which tells the generations apart at each opening.
//
// Every handshake waits at most 300 ms (the older board's reset 600 ms and
// its rate acknowledgement at most 600 ms) on the module line's clock
// (platform/Ticks.h: the steady clock, or a stand-in's); between two
// looks at the board the port access pauses (platform::PortIo::Pause), so a
// byte is taken as soon as the board has it without spinning a core.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

#include "modules/link/tp9171.h"
#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "platform/Ticks.h"

namespace {

using Clock = platform::PortIo::Clock;

constexpr auto kByteTimeout = std::chrono::milliseconds(300);
constexpr auto kRateTimeout = std::chrono::milliseconds(600);
constexpr int32_t kResetWaitMs = 600;
constexpr int kStatusRereads = 5;
constexpr int kChannelsPerBoard = 4;
constexpr int32_t kLastChannelIndex = 15;

// Older generation: commands and the status nibble of a read that found no byte.
constexpr uint8_t kCmdReady = 0;
constexpr uint8_t kCmdReset = 2;
constexpr uint8_t kCmdWrite = 6, kCmdWriteAlt = 4;
constexpr uint8_t kCmdRead = 7, kCmdReadAlt = 5;
constexpr uint8_t kCmdRate = 8;
constexpr int32_t kNoByte = 8;

// Newer generation.
constexpr uint8_t kNotReady = 0x40;
constexpr uint8_t kNothingWaiting = 0x80;
constexpr uint8_t kEscape = 0xAB;
constexpr uint8_t kEnd = 0x0A;
constexpr uint8_t kNewCmdPrepare = 0;
constexpr uint8_t kNewCmdRate = 3;
constexpr uint8_t kNewCmdIdentify = 7;
constexpr int kDrainMax = 256;
constexpr int kPrepareEnds = 3;
constexpr int kNameReads = 20;
// Bytes a purge of a channel drops at most, so that a line that never stops
// sending does not hold the request up: a serial port's input queue.
constexpr int kPurgeMax = 4096;

// Line-break detection: zero bytes in a row passed as data, and the count
// that stands for a broken line until a non-zero byte comes.
constexpr int32_t kZeroLimit = 32;
constexpr int32_t kLineBroken = 33;

std::mutex gPortsMutex;
std::shared_ptr<platform::PortIo> gPorts;
// Why the machine's ports were refused, until a board link reports it.
std::string gRefused;

// The first board link to open says on standard error why it will find no
// board, if the ports were refused; a station without boards never needs them.
void ReportRefusedPorts() {
  std::string refused;
  {
    std::lock_guard<std::mutex> lock(gPortsMutex);
    refused.swap(gRefused);
  }
  if (!refused.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, refused.c_str());
}

// Repeats `attempt` until it gives a result or more than `limit` has passed;
// the port access pauses between attempts.
template <class Attempt>
auto Retry(platform::PortIo& io, Clock::duration limit, Attempt attempt) -> decltype(attempt()) {
  const auto deadline = std::min(platform::TickNow() + limit, tp9171::WaitBound());
  for (;;) {
    if (auto result = attempt()) return result;
    if (platform::TickNow() > deadline) return std::nullopt;
    io.Pause(deadline);
  }
}

uint16_t Port(int64_t address) { return static_cast<uint16_t>(address); }

// The divisor of a crystal for a rate, rounded up when its fraction exceeds
// one half; nullopt for rate 0 and for a divisor above 256.
template <class Real>
std::optional<int32_t> Divisor(Real resonatorPerTick, int32_t rate) {
  if (rate <= 0) return std::nullopt;
  const Real d = resonatorPerTick / static_cast<Real>(rate);
  const Real whole = std::floor(d);
  const int32_t n = static_cast<int32_t>(whole) + (d - whole > static_cast<Real>(0.5) ? 1 : 0);
  if (n > 256) return std::nullopt;
  return n;
}

// The newer board's routines need no link: the board name is read with them
// as well (tp9171::ReadBoardName).
class TNewBoardPort {
 public:
  explicit TNewBoardPort(platform::PortIo& io) : io_(io) {}

  bool PutByte(int32_t port, uint8_t b) {
    return Retry(io_, kByteTimeout, [&]() -> std::optional<bool> {
             if ((io_.PortIn(Port(port)) & kNotReady) != 0) return std::nullopt;
             io_.PortOut(Port(port), b);
             return true;
           })
        .value_or(false);
  }

  int32_t GetByte(int32_t port) {
    return Retry(io_, kByteTimeout, [&]() -> std::optional<int32_t> {
             if ((io_.PortIn(Port(port)) & kNothingWaiting) != 0) return std::nullopt;
             return io_.PortIn(Port(port + 1));
           })
        .value_or(-1);
  }

  // Drops what the channel has received and not read yet, without waiting
  // for more.
  void Drop(int32_t port) {
    for (int i = 0; i < kPurgeMax && (io_.PortIn(Port(port)) & kNothingWaiting) == 0; ++i) io_.PortIn(Port(port + 1));
  }

  bool Command(int32_t port, uint8_t cmd) { return PutByte(port, kEscape) && PutByte(port, cmd) && PutByte(port, kEnd); }

  void Prepare(int32_t port) {
    Drain(port);
    for (int i = 0; i < kPrepareEnds && PutByte(port, kEnd); ++i) {
    }
    Drain(port);
    Command(port, kNewCmdPrepare);
  }

  std::string Identify(int32_t port) {
    Prepare(port);
    if (!Command(port, kNewCmdIdentify) || GetByte(port) != kEscape) return "";
    std::string name;
    for (int i = 0; i < kNameReads; ++i) {
      const int32_t b = GetByte(port);
      if (b < 0) return "";
      if (b == kEnd) return name;
      name += static_cast<char>(b);
    }
    return "";
  }

 private:
  // Reads and drops what the channel holds, up to 256 bytes.
  void Drain(int32_t port) {
    for (int i = 0; i < kDrainMax && GetByte(port) >= 0; ++i) {
    }
  }

  platform::PortIo& io_;
};

}  // namespace

namespace tp9171 {

void SetPortAccess(std::shared_ptr<platform::PortIo> ports, std::string refused) {
  std::lock_guard<std::mutex> lock(gPortsMutex);
  gPorts = std::move(ports);
  gRefused = std::move(refused);
}

std::shared_ptr<platform::PortIo> PortAccess() {
  std::lock_guard<std::mutex> lock(gPortsMutex);
  return gPorts ? gPorts : platform::NullPorts();
}

// The name as text: Windows-1251 on the board.
std::string ReadBoardName(int32_t port) {
  const auto ports = PortAccess();
  return platform::FromCp1251(TNewBoardPort(*ports).Identify(port));
}

}  // namespace tp9171

// --- Opening ---

void Ttp9171::OpenBoard(bool value) { OpenBoardAs(value, false); }

void Ttp9171::OpenBoardAdapter(bool value) { OpenBoardAs(value, true); }

// A polled link detects the generation on its channels in use and sets all
// their rates; the service link uses its first channel and sets the rate of
// its own.
void Ttp9171::OpenBoardAs(bool value, bool adapter) {
  ErrorText.clear();
  BoardOpen = false;
  if (!value) return;
  ReportRefusedPorts();
  ports_ = tp9171::PortAccess();
  if ((adapter ? InitBoardAdapter(0) : InitBoard(0)) == -1) {
    ErrorText = "плата не установлена";
    return;
  }
  const int32_t rate = CodeToBaud(BaudCode);
  if ((adapter ? SetRate(0, rate, Resonator) : SetBoardRates(0, rate, Resonator)) < 0) {
    ErrorText = "плата не настраивается";
    return;
  }
  BoardOpen = true;
  ComOpen = false;
  LineOpen = false;
  Com.Close();
}

bool Ttp9171::DetectNewBoard() {
  bool found = false;
  for (int k = 0; k < kChannelsPerBoard; ++k)
    if (tp9171::ChannelUsed[static_cast<size_t>(BoardNumber * kChannelsPerBoard + k)] &&
        !NewIdentify(Base() + 2 * k).empty())
      found = true;
  return found;
}

bool Ttp9171::DetectNewBoardCh1() { return !NewIdentify(Base()).empty(); }

int32_t Ttp9171::InitBoard(int32_t group) {
  NewBoard = DetectNewBoard();
  return NewBoard ? 0 : InitOlderBoard(group);
}

int32_t Ttp9171::InitBoardAdapter(int32_t group) {
  NewBoard = DetectNewBoardCh1();
  return NewBoard ? 0 : InitOlderBoard(group);
}

int32_t Ttp9171::InitOlderBoard(int32_t group) {
  ClearPorts(group);
  for (int k = 0; k < kChannelsPerBoard; ++k)
    if (WaitReady(group + k) == -1) return -1;
  ResetChannel(group);
  return 0;
}

// --- Rates ---

int32_t Ttp9171::SetBoardRates(int32_t group, int32_t rate, int32_t resonator) {
  if (rate == 0) return -2;
  if (!NewBoard) return OlderRate(group, rate, resonator);
  for (int k = 0; k < kChannelsPerBoard; ++k) {
    if (!tp9171::ChannelUsed[static_cast<size_t>(BoardNumber * kChannelsPerBoard + k)]) continue;
    if (NewSetRate(Base() + 2 * k, rate, resonator) != 0) {
      SignalBeep();
      return -1;
    }
  }
  return 0;
}

int32_t Ttp9171::SetRate(int32_t group, int32_t rate, int32_t resonator) {
  if (BoardNumber < 1 || BoardNumber > 4 || Channel < 1 || Channel > 16 || rate == 0) return -2;
  if (!NewBoard) return OlderRate(group, rate, resonator);
  if (NewSetRate(Base() + 2 * (Channel - 1), rate, resonator) != 0) {
    SignalBeep();
    return -1;
  }
  return 0;
}

// The older board has one rate for all its lines. The ready wait and the
// rate command address the same line: line 0 of the group (P+1 := 0).
int32_t Ttp9171::OlderRate(int32_t group, int32_t rate, int32_t resonator) {
  const std::optional<int32_t> d = Divisor(static_cast<double>(resonator) / 64, rate);
  if (!d) return -2;
  if (WaitReady(group) == -1) return -1;
  platform::PortIo& io = *ports_;
  PortGroup = static_cast<uint32_t>(Base() | (group & 0x0C));
  io.PortOut(Port(PortGroup + 3), static_cast<uint8_t>(*d >> 4));
  io.PortOut(Port(PortGroup + 2), static_cast<uint8_t>(*d));
  io.PortOut(Port(PortGroup + 1), 0);
  io.PortOut(Port(PortGroup + 0), kCmdRate);
  const auto acknowledged = Retry(io, kRateTimeout, [&]() -> std::optional<bool> {
    if (ReadStatus() == 0 && StatusS0 == kCmdRate) return true;
    return std::nullopt;
  });
  return acknowledged ? 0 : -1;
}

int32_t Ttp9171::NewSetRate(int32_t port, int32_t rate, int32_t resonator) {
  // Single precision, as the controller's divisor has always been computed.
  const std::optional<int32_t> d = Divisor(static_cast<float>(resonator) / 384.0f, rate);
  if (!d) return -2;
  // A byte the controller does not take is not noticed here: only a rate too
  // low for the crystal fails.
  NewPutByte(port, kEscape);
  NewPutByte(port, kNewCmdRate);
  NewPutByte(port, static_cast<uint8_t>((256 - *d) % 256));
  NewPutByte(port, kEnd);
  return 0;
}

// --- Older generation ---

void Ttp9171::SelectGroup(int32_t c) { PortGroup = static_cast<uint32_t>(Base() | (c & 0x0C)); }

int32_t Ttp9171::ReadStatus() {
  platform::PortIo& io = *ports_;
  const auto nibble = [&](int k) { return static_cast<int32_t>(io.PortIn(Port(PortGroup + k)) >> 4); };
  StatusS3 = nibble(3);
  StatusS2 = nibble(2);
  StatusS1 = nibble(1);
  StatusS0 = nibble(0);
  for (int pass = 0; pass < kStatusRereads; ++pass) {
    const int32_t s3 = nibble(3), s2 = nibble(2), s1 = nibble(1), s0 = nibble(0);
    if (s3 != StatusS3 || s2 != StatusS2 || s1 != StatusS1 || s0 != StatusS0) return -1;
  }
  return 0;
}

int32_t Ttp9171::WaitReady(int32_t c) {
  platform::PortIo& io = *ports_;
  SelectGroup(c);
  io.PortOut(Port(PortGroup + 1), static_cast<uint8_t>(c & 3));
  io.PortOut(Port(PortGroup + 0), kCmdReady);
  const auto ready = Retry(io, kByteTimeout, [&]() -> std::optional<bool> {
    if (ReadStatus() == 0 && StatusS0 == kCmdReady) return true;
    return std::nullopt;
  });
  return ready ? 0 : -1;
}

int32_t Ttp9171::ResetChannel(int32_t c) {
  if (WaitReady(c) == -1) return -1;
  ports_->PortOut(Port(PortGroup + 1), static_cast<uint8_t>(c & 3));
  ports_->PortOut(Port(PortGroup + 0), kCmdReset);
  WaitMs(kResetWaitMs);
  return WaitReady(c);
}

void Ttp9171::ClearPorts(int32_t c) {
  SelectGroup(c);
  for (int k = 0; k < 4; ++k) ports_->PortOut(Port(PortGroup + k), 0);
}

// --- Newer generation ---

bool Ttp9171::NewPutByte(int32_t port, uint8_t b) { return TNewBoardPort(*ports_).PutByte(port, b); }

int32_t Ttp9171::NewGetByte(int32_t port) { return TNewBoardPort(*ports_).GetByte(port); }

bool Ttp9171::NewCommand(int32_t port, uint8_t cmd) { return TNewBoardPort(*ports_).Command(port, cmd); }

// Only the bytes of module frames pass: $0A, $30..$3F, $55 and $AA. The zero
// bytes of a broken line and the bytes of text messages never do.
int32_t Ttp9171::NewReadByte(int32_t port) {
  const int32_t b = NewGetByte(port);
  const bool frameByte = b == 0x0A || (b >= 0x30 && b <= 0x3F) || b == 0x55 || b == 0xAA;
  return frameByte ? b : -1;
}

int32_t Ttp9171::NewWrite(int32_t port, uint8_t b) { return NewPutByte(port, b) ? 0 : -1; }

void Ttp9171::NewPrepare(int32_t port) { TNewBoardPort(*ports_).Prepare(port); }

std::string Ttp9171::NewIdentify(int32_t port) { return TNewBoardPort(*ports_).Identify(port); }

// --- Bytes ---

int32_t Ttp9171::BoardWriteByte(int32_t c, uint8_t b) {
  if (c < 0 || c > kLastChannelIndex) return -2;
  if (NewBoard) return NewWrite(Base() + 2 * c, b);
  platform::PortIo& io = *ports_;
  const uint8_t command = StatusS0 == kCmdWrite ? kCmdWriteAlt : kCmdWrite;
  SelectGroup(c);
  io.PortOut(Port(PortGroup + 3), static_cast<uint8_t>(b >> 4));
  io.PortOut(Port(PortGroup + 2), b);
  io.PortOut(Port(PortGroup + 1), static_cast<uint8_t>(c & 3));
  io.PortOut(Port(PortGroup + 0), command);
  return Retry(io, kByteTimeout, [&]() -> std::optional<int32_t> {
           if (ReadStatus() != 0 || StatusS0 != command) return std::nullopt;
           return StatusS1 == kNoByte ? -2 : 0;
         })
      .value_or(-1);
}

int32_t Ttp9171::BoardGetByte(int32_t c) {
  if (c < 0 || c > kLastChannelIndex) return -2;
  if (NewBoard) return NewReadByte(Base() + 2 * c);
  platform::PortIo& io = *ports_;
  const uint8_t command = StatusS0 == kCmdRead ? kCmdReadAlt : kCmdRead;
  SelectGroup(c);
  io.PortOut(Port(PortGroup + 1), static_cast<uint8_t>(c & 3));
  io.PortOut(Port(PortGroup + 0), command);
  return Retry(io, kByteTimeout, [&]() -> std::optional<int32_t> {
           if (ReadStatus() != 0 || StatusS0 != command) return std::nullopt;
           if (StatusS1 == kNoByte) return -2;
           return ((StatusS3 << 4) & 0xF0) + StatusS2;
         })
      .value_or(-1);
}

void Ttp9171::BoardPurge(int32_t c) {
  if (c < 0 || c > kLastChannelIndex) return;
  if (NewBoard) {
    TNewBoardPort(*ports_).Drop(Base() + 2 * c);
    return;
  }
  for (int i = 0; i < kPurgeMax && BoardGetByte(c) >= 0; ++i) {
  }
}

int32_t Ttp9171::BoardReadByte(int32_t channel) {
  const auto deadline = std::min(platform::TickNow() + kByteTimeout, tp9171::WaitBound());
  int32_t b;
  while ((b = BoardGetByte(channel - 1)) < 0) {
    if (platform::TickNow() > deadline) return -1;
    ports_->Pause(deadline);
  }
  if (b != 0) {
    ZeroCount = 0;
    return b;
  }
  if (ZeroCount > kZeroLimit) return -1;
  SignalBeep();
  if (++ZeroCount < kZeroLimit) return 0;
  // The 32nd zero byte in a row: the line is broken. The board is set up
  // anew and the broken line itself (channel - 1) is reset; a newer board's
  // controller has been prepared again by its identification, and its lines
  // take no commands of the older register interface.
  SignalBeep();
  ZeroCount = kLineBroken;
  OpenBoard(true);
  if (BoardOpen && !NewBoard) ResetChannel(channel - 1);
  UpdateOpenFlag();
  ErrorText = "Обрыв линии по каналу " + IntToText(channel);
  return -1;
}
