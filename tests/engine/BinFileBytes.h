/*
 * Reads decode a little-endian field of 1 to 8 bytes through std::string::at, so an offset past
 * the end throws std::out_of_range. Writers append in the same byte order. The Set forms build the
 * field separately and splice it over the old bytes, so the size stays the same when the field
 * lies inside the string.
 */
#pragma once
// Little-endian fields of a binary file's bytes, for tests that look at a
// file byte by byte or build one by hand.
#include <bit>
#include <cstdint>
#include <string>

namespace enginetest {

// Each byte is widened through uint8_t first, so 0xFF adds 255 rather than a sign-extended value;
// the bytes 34 12 with width 2 give 0x1234.
inline uint64_t UintAt(const std::string& bytes, std::size_t offset, int width) {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes.at(offset + i))) << (8 * i);
  return v;
}
// Going through uint32_t lets the top bit come back as the sign, so FF FF FF FF reads as -1.
inline int32_t I32At(const std::string& bytes, std::size_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(UintAt(bytes, offset, 4)));
}
inline double F64At(const std::string& bytes, std::size_t offset) {
  return std::bit_cast<double>(UintAt(bytes, offset, 8));
}

inline void PutUint(std::string& bytes, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void PutI32(std::string& bytes, int32_t v) { PutUint(bytes, static_cast<uint32_t>(v), 4); }
inline void PutF64(std::string& bytes, double v) { PutUint(bytes, std::bit_cast<uint64_t>(v), 8); }
inline void SetI32At(std::string& bytes, std::size_t offset, int32_t v) {
  std::string field;
  PutI32(field, v);
  bytes.replace(offset, 4, field);
}
inline void SetF64At(std::string& bytes, std::size_t offset, double v) {
  std::string field;
  PutF64(field, v);
  bytes.replace(offset, 8, field);
}

}  // namespace enginetest
