#pragma once
// The module frame as it travels on a line. The sync bytes $AA $AA $55 and
// the terminator $0A go raw; every other byte b goes as two characters,
// $30 | (b >> 4) then $30 | (b & $0F).
//
//   direct frame:  AA AA 55  LEN CMD payload SUM  0A
//                  LEN = N + 1, CMD = Cmd + 16 * Address, SUM = LEN + CMD + payload (mod 256)
//   routed frame:  the direct frame to the hub (address 0, command 1) whose payload is the
//                  Link, the inner length N + 3 and the inner frame LEN CMD payload SUM
//   poll frame:    the direct frame to the hub (address 0, command 2) with the Link as payload
//   reply frame:   AA (up to three more AA) 55  LEN STATUS payload SUM  0A;
//                  STATUS bit 3 set: the module is on the line
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace frame {

constexpr uint8_t kSync = 0xAA;
constexpr uint8_t kStart = 0x55;
constexpr uint8_t kEnd = 0x0A;
constexpr uint8_t kStatusOnLine = 0x08;
constexpr int kMaxExtraSync = 3;
// The search for the first sync byte gives up once this much time has
// passed, as it does on a silent line after one byte's time-out: a line that
// keeps sending other bytes would otherwise hold its reader for good.
constexpr std::chrono::milliseconds kSyncSearchLimit{300};

// The longest payloads a frame carries: its length byte holds N + 1 (a
// direct frame) or N + 6 (a routed one) and cannot pass 255.
constexpr size_t kMaxDirectPayload = 254;
constexpr size_t kMaxRoutedPayload = 249;

// Results of DecodeReply.
constexpr int kOk = 0;
constexpr int kFailed = -1;
constexpr int kNoModule = -3;

inline uint8_t CmdByte(uint32_t address, int32_t cmd) { return static_cast<uint8_t>(cmd + 16 * address); }

inline void PutCodedByte(std::vector<uint8_t>& out, uint8_t b) {
  out.push_back(static_cast<uint8_t>(0x30 | (b >> 4)));
  out.push_back(static_cast<uint8_t>(0x30 | (b & 0x0F)));
}

// The frame for the command byte and payload[0..n-1], in place of what `out` held.
void EncodeDirect(std::vector<uint8_t>& out, uint8_t cmdByte, const uint8_t* payload, size_t n);
// The same frame carried to `link` through the hub.
void EncodeRouted(std::vector<uint8_t>& out, uint8_t link, uint8_t cmdByte, const uint8_t* payload, size_t n);
// The hub's poll of `link` for its reply.
void EncodePoll(std::vector<uint8_t>& out, uint8_t link);

// Two characters read back into a byte (not checked against $30..$3F); -1
// when either read fails.
template <class ReadByte>
int GetCodedByte(ReadByte& read) {
  const int a = read();
  if (a < 0) return -1;
  const int c = read();
  if (c < 0) return -1;
  return ((a << 4) & 0xF0) | (c & 0x0F);
}

// Reads one reply frame through read() (a byte 0..255, or -1 when none came)
// into buf[0..LEN-2] and recvLen = LEN - 1. kOk, kNoModule when STATUS lacks
// bit 3 (its payload is still in buf), kFailed on a time-out (no sync byte
// within kSyncSearchLimit included) or a malformed frame. buf must hold 254
// bytes.
template <class ReadByte>
int DecodeReply(ReadByte&& read, uint8_t* buf, int32_t& recvLen) {
  const auto searchEnd = std::chrono::steady_clock::now() + kSyncSearchLimit;
  int b;
  do {
    b = read();
    if (b < 0 || (b != kSync && std::chrono::steady_clock::now() > searchEnd)) return kFailed;
  } while (b != kSync);
  b = read();
  for (int extra = 0; b == kSync; b = read())
    if (++extra > kMaxExtraSync) return kFailed;
  if (b != kStart) return kFailed;
  const int len = GetCodedByte(read);
  if (len <= 0) return kFailed;
  recvLen = len - 1;
  const int status = GetCodedByte(read);
  if (status < 0) return kFailed;
  unsigned sum = static_cast<unsigned>(len + status);
  for (int i = 0; i < len - 1; ++i) {
    const int v = GetCodedByte(read);
    if (v < 0) return kFailed;
    buf[i] = static_cast<uint8_t>(v);
    sum += static_cast<unsigned>(v);
  }
  const int got = GetCodedByte(read);
  if (got < 0 || got != static_cast<int>(sum & 0xFF)) return kFailed;
  if (read() != kEnd) return kFailed;
  return (status & kStatusOnLine) != 0 ? kOk : kNoModule;
}

}  // namespace frame
