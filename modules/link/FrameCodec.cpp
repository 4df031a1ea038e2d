#include "modules/link/FrameCodec.h"

namespace frame {
namespace {

// Codes the bytes of a frame body and returns their sum (mod 256).
uint8_t PutCodedBytes(std::vector<uint8_t>& out, const uint8_t* bytes, size_t n) {
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) {
    PutCodedByte(out, bytes[i]);
    sum += bytes[i];
  }
  return static_cast<uint8_t>(sum);
}

void Begin(std::vector<uint8_t>& out) {
  out.clear();
  out.push_back(kSync);
  out.push_back(kSync);
  out.push_back(kStart);
}

}  // namespace

void EncodeDirect(std::vector<uint8_t>& out, uint8_t cmdByte, const uint8_t* payload, size_t n) {
  Begin(out);
  const uint8_t head[2] = {static_cast<uint8_t>(n + 1), cmdByte};
  const uint8_t sum = static_cast<uint8_t>(PutCodedBytes(out, head, 2) + PutCodedBytes(out, payload, n));
  PutCodedByte(out, sum);
  out.push_back(kEnd);
}

void EncodeRouted(std::vector<uint8_t>& out, uint8_t link, uint8_t cmdByte, const uint8_t* payload, size_t n) {
  Begin(out);
  const uint8_t outer[4] = {static_cast<uint8_t>(n + 6), 1, link, static_cast<uint8_t>(n + 3)};
  const uint8_t inner[2] = {static_cast<uint8_t>(n + 1), cmdByte};
  const uint8_t outerSum = PutCodedBytes(out, outer, 4);
  const uint8_t innerSum = static_cast<uint8_t>(PutCodedBytes(out, inner, 2) + PutCodedBytes(out, payload, n));
  PutCodedByte(out, innerSum);
  PutCodedByte(out, static_cast<uint8_t>(outerSum + 2 * innerSum));
  out.push_back(kEnd);
}

void EncodePoll(std::vector<uint8_t>& out, uint8_t link) {
  const uint8_t payload[1] = {link};
  EncodeDirect(out, CmdByte(0, 2), payload, 1);
}

}  // namespace frame
