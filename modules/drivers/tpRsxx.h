#pragma once
// The discrete family: modules with four 8-bit ports P0..P3, read and
// written whole, and the indicator panel, whose values travel as packed
// BCD. Rs2a (a dry-contact input/output module, through TtpRsx7) and Rz2c
// (the indicator panel) use it.
//
// Every exchange gives -1 without a frame when the module has no board, its
// link is not open or it is offline.
#include <array>
#include <cstdint>

#include "modules/drivers/tpRxxx.h"

class TtpRsxx : public TtpRxxx {
 public:
  // Command 2: the port bytes from the reply, status 0 and the reply's
  // result. A failed exchange, or a reply without four bytes, gives status 5
  // and -1; the ports keep their bytes.
  int32_t ReadPorts();
  // Command 1 with P0..P3: the reply's result when it is not negative, else
  // -1. The status is not changed.
  int32_t WritePorts();
  // Command 2 with the leading byte and the two display bytes of each of the
  // eight values (BcdDigits): as WritePorts.
  int32_t WriteDisplay(uint8_t Lead, const std::array<double, 8>& V);

  uint8_t GetP0() const { return P[0]; }
  uint8_t GetP1() const { return P[1]; }
  uint8_t GetP2() const { return P[2]; }
  uint8_t GetP3() const { return P[3]; }
  void SetP0(uint8_t b) { P[0] = b; }
  void SetP1(uint8_t b) { P[1] = b; }
  void SetP2(uint8_t b) { P[2] = b; }
  void SetP3(uint8_t b) { P[3] = b; }
  const std::array<uint8_t, 4>& Ports() const { return P; }
  void SetPorts(const std::array<uint8_t, 4>& ports) { P = ports; }

 private:
  std::array<uint8_t, 4> P{0xFF, 0xFF, 0xFF, 0xFF};
};

class TtpRsx7 : public TtpRsxx {};

// The two display bytes of a value x (single precision): the decimal text of
// x * 10 rounded to the nearest integer (a tie to the even one), padded with
// "0" in front to four characters, two characters a byte, each giving its
// low four bits (so "-" gives $D). A value whose text needs more than four
// characters (1000.0 and up, -100.0 and below) cannot be shown: the panel
// gets the overflow mark "----" ($DD $DD) rather than a value short of a
// digit.
std::array<uint8_t, 2> BcdDigits(double x);
