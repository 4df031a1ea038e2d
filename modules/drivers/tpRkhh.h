#pragma once
// The two-channel counter families (models Rk2h, Rk2j, Rk2m, Rk2f): two
// pulse inputs counted against one time base, two further counters (ЭМС),
// two frequency dividers and two small memory blocks in the module.
//
//   TtpRkhh  the family itself: a memory block is 16 characters, those of
//            code 32 and below shown as "?" so that a block is one word
//   TtpRkjj  a block is 18 bytes, kept as received (binary counts)
//   TtpRkmm  a block is 16 characters kept as received; FLASH operations
//            that never reach the module
//   TtpRkff  no output or divider settings; outputs and relays start off
//
// Module operations follow TtpRkbase: the reply result, or -1 with nothing
// stored.
#include <array>
#include <cstdint>
#include <string>

#include "modules/drivers/tpRkbase.h"

class TtpRkhh : public TtpRkbase {
 public:
  TtpRkhh();

  // Commands 3 and 4: the counters of channel 1 and of channel 2; the later
  // of the two reads decides the quartz estimate.
  int32_t ReadFrequency1() { return ReadCounters(kCmdChannel1, Channel1); }
  int32_t ReadFrequency2() { return ReadCounters(kCmdChannel2, Channel2); }
  // Command 6: the counters ЭМС1 and ЭМС2.
  int32_t ReadEms();
  // Command 5 with both dividers packed (PackDivider). A divider outside
  // 0 <= D < 131072 (0 is "off") is refused: status 9, nothing sent.
  int32_t WriteDelit(double D1, double D2);
  // Command 5 with sub-command 5 (block 1) or 6 (block 2) and a text of
  // exactly 16 characters of the station's code page; -1 without an exchange
  // for another length or block.
  int32_t WriteMem(int32_t N, const std::string& Text);
  // Command 5 with the sub-command alone: the block's contents in Text, or
  // "Err7" there on a -1 (also for a block other than 1 and 2).
  int32_t ReadMem(int32_t N, std::string& Text);

  // A divider the module can take (half of it fits 16 bits); its value is
  // kept, else status 9 and the old value stays.
  static bool DividerInRange(double D);
  void SetDelit1(double D) { SetDivider(Delit1, D); }
  void SetDelit2(double D) { SetDivider(Delit2, D); }
  double GetDelit1() const { return Delit1; }
  double GetDelit2() const { return Delit2; }

  double GetFrequency1() const { return Channel1.Frequency; }
  double GetFrequency2() const { return Channel2.Frequency; }
  int32_t GetPulses1() const { return Channel1.Pulses; }
  int32_t GetPulses2() const { return Channel2.Pulses; }
  int32_t GetTime1() const { return Channel1.TimeCount; }
  int32_t GetTime2() const { return Channel2.TimeCount; }
  int32_t GetEms1() const { return Ems1; }
  int32_t GetEms2() const { return Ems2; }

  // A divider as the module takes it: half of it, its integer part as 16
  // bits high byte first, then the first four digits of its fraction as two
  // packed decimal bytes. The digits are truncated, and taken from the
  // fraction times 10000 in extended precision, as the module's tools do.
  static std::array<uint8_t, 4> PackDivider(double D);

 protected:
  // How a family keeps a memory block.
  struct TMemForm {
    int32_t Length;
    bool BlankFree;  // characters of code 32 and below become "?"
    bool Text;       // characters of the station's code page, else raw bytes
  };
  TtpRkhh(TMemForm form, uint8_t outputs, uint8_t relays);

 private:
  static constexpr int32_t kCmdChannel1 = 3;
  static constexpr int32_t kCmdChannel2 = 4;
  void SetDivider(double& divider, double D);

  TMemForm MemForm;
  TCounterChannel Channel1;
  TCounterChannel Channel2;
  double Delit1 = 0;
  double Delit2 = 0;
  int32_t Ems1 = 0;
  int32_t Ems2 = 0;
};

class TtpRkjj : public TtpRkhh {
 public:
  TtpRkjj();
};

class TtpRkmm : public TtpRkhh {
 public:
  TtpRkmm();
  // The module's FLASH is not reached through this family: a read gives
  // "Err7" and -1, a write -1.
  int32_t ReadFlash(const std::string& Text, std::string& Result);
  int32_t WriteFlash(const std::string& Text);
};

class TtpRkff : public TtpRkhh {
 public:
  TtpRkff();

 private:
  using TtpRkhh::GetDelit1;
  using TtpRkhh::GetDelit2;
  using TtpRkhh::SetDelit1;
  using TtpRkhh::SetDelit2;
  using TtpRkhh::SetOut1;
  using TtpRkhh::SetOut2;
};
