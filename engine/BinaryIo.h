#pragma once
// Little-endian fields of the engine's binary files, written and read one by
// one with the widths the files store, whatever the machine's own layout.
// The writer and the reader have the same operations (the writer's always
// succeed), so one template can describe a file's layout for both ways.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qen {

class TBinWriter {
 public:
  bool U8(uint8_t v) { return Put(v, 1); }
  bool U16(uint16_t v) { return Put(v, 2); }
  bool I32(int32_t v) { return Put(static_cast<uint32_t>(v), 4); }
  bool F64(double v) { return Put(std::bit_cast<uint64_t>(v), 8); }
  // A flag byte: 1 or 0.
  bool Flag(uint8_t v) { return U8(v != 0 ? 1 : 0); }
  bool Raw(std::string_view v) {
    Bytes.append(v);
    return true;
  }
  template <std::size_t N>
  bool Bytes8(const std::array<uint8_t, N>& v) {
    for (uint8_t x : v) U8(x);
    return true;
  }
  template <std::size_t N>
  bool F64s(const std::array<double, N>& v) {
    for (double x : v) F64(x);
    return true;
  }
  template <std::size_t N>
  bool I32s(const std::array<int32_t, N>& v) {
    for (int32_t x : v) I32(x);
    return true;
  }

  std::string Bytes;

 private:
  bool Put(uint64_t v, int width) {
    char field[8];
    for (int i = 0; i < width; ++i) field[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    Bytes.append(field, static_cast<std::size_t>(width));
    return true;
  }
};

// Reads as far as the bytes go: a field that the bytes no longer hold whole
// is not read, its target keeps the value it had, and the read answers false.
class TBinReader {
 public:
  explicit TBinReader(std::string_view bytes) : Bytes(bytes) {}

  std::size_t Left() const { return Bytes.size() - Pos; }
  bool Skip(std::size_t n) {
    if (Left() < n) return false;
    Pos += n;
    return true;
  }
  bool U8(uint8_t& v) { return Get(v, 1); }
  bool U16(uint16_t& v) { return Get(v, 2); }
  bool I32(int32_t& v) {
    uint32_t x = 0;
    if (!Get(x, 4)) return false;
    v = static_cast<int32_t>(x);
    return true;
  }
  bool F64(double& v) {
    uint64_t x = 0;
    if (!Get(x, 8)) return false;
    v = std::bit_cast<double>(x);
    return true;
  }
  // A flag byte as stored: the checks of its file refuse anything but 1 and 0.
  bool Flag(uint8_t& v) { return U8(v); }
  bool Raw(std::string& v, std::size_t n) {
    if (Left() < n) return false;
    v.assign(Bytes.substr(Pos, n));
    Pos += n;
    return true;
  }
  // A byte array is one field: read whole or not at all.
  template <std::size_t N>
  bool Bytes8(std::array<uint8_t, N>& v) {
    if (Left() < N) return false;
    for (uint8_t& x : v) U8(x);
    return true;
  }
  template <std::size_t N>
  bool F64s(std::array<double, N>& v) {
    for (double& x : v)
      if (!F64(x)) return false;
    return true;
  }
  template <std::size_t N>
  bool I32s(std::array<int32_t, N>& v) {
    for (int32_t& x : v)
      if (!I32(x)) return false;
    return true;
  }

 private:
  template <class T>
  bool Get(T& v, int width) {
    if (Left() < static_cast<std::size_t>(width)) return false;
    uint64_t x = 0;
    for (int i = 0; i < width; ++i) x |= static_cast<uint64_t>(static_cast<uint8_t>(Bytes[Pos + i])) << (8 * i);
    v = static_cast<T>(x);
    Pos += static_cast<std::size_t>(width);
    return true;
  }

  std::string_view Bytes;
  std::size_t Pos = 0;
};

}  // namespace qen
