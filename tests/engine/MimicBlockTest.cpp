// The mimic diagram's block: every key in its order and spelling.
#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;

// The expected block lists control flags and inputs first, then quality-block, station,
// densitometer, viscometer and per-line values, each as NAME=value on its own CRLF-terminated
// line.
TEST(MimicBlock, TwoLinesEveryKeyInOrder) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  TQenState& d = e.D;
  auto& item = d.CstSum.Item;
  item[TCstSum::kStation] = 7;
  // Only the two configured lines are printed; the third line's flow of 99 never appears.
  item[TCstSum::kCntTpr] = 2;
  item[TCstSum::kKontrTpr] = 2;
  // Prints as FLDNSB=0, while the lead densitometer of 1 prints as MASTERDNS=1 and MASTERVSK stays
  // 0.
  item[TCstSum::kDnsB] = 0;
  item[TCstSum::kBkkP] = 1;
  item[TCstSum::kBkkQ] = 1;
  item[TCstSum::kLeadDns] = 1;
  d.KodParol = 3;
  // The eight quality-block inputs print in order, from BS13 through DOOR.
  d.Mgn.KontBkk.Input = {1, 0, 1, 0, 1, 0, 1, 1};
  using Q = TMgnKontQen;
  d.Mgn.KontQen.State[Q::kBil] = 3;
  d.Mgn.KontQen.State[Q::kBkk] = 2;
  d.Mgn.KontQen.State[Q::kGas] = 1;
  // 2.6 prints as MADEIMPPRB=3.
  d.Mgn.Prb.Made = 2.6;
  d.LastLC = 1;
  using B = TMgnComBkk;
  auto& bkk = d.Mgn.ComBkk.Value;
  bkk[B::kT] = 16.5;
  bkk[B::kP] = 0.3;
  bkk[B::kFT13] = 7;
  bkk[B::kQFT13] = 10;
  bkk[B::kQLitres] = 12.5;
  bkk[B::kQPercent] = 31.25;
  using M = TFlagAlarmCom::MemByte;
  auto& mem = d.FlagAlarmCom.Mem;
  mem[0] = 1;                         // quality-block pressure above its range
  mem[M::kMemBkkTLow] = 1;
  mem[M::kMemDnsTLow + 1] = 1;        // densitometer 2 temperature below
  mem[M::kMemRoHigh] = 1;             // densitometer 1 density above
  mem[M::kMemViscLow + 1] = 1;        // viscometer 2 below
  // This flag prints as ALARM_PT=1.
  d.FlagAlarmCom.Flag[TFlagAlarmCom::kPLow] = 1;
  d.WaterA = 0.25;
  d.SeraA = 1.2;
  d.SeraB = 1.3;
  using S = TMgnDataSum;
  auto& sum = d.Mgn.Sum.Value;
  sum[S::kT] = 12.5;
  sum[S::kP] = 0.45;
  sum[S::kPIn] = 0.6;
  sum[S::kPOut] = 0.4;
  sum[S::kPInDif] = 0.15;
  sum[S::kVisc] = 20;
  sum[S::kRo] = 850.5;
  sum[S::kRo20] = 851.25;
  sum[S::kQv] = 1440;
  sum[S::kQm] = 1224;
  // Densitometer values print in record order as period (DT1_T=1000), temperature (DTE1=14,5),
  // density and density at 20.
  d.Mgn.Dns[0].Value = {1000, 14.5, 850, 851, 0, 0};
  d.Mgn.Dns[1].Value = {1100.5, 15, 0, 0, 0, 0};
  d.Mgn.Vsk[0].Value[TMgnDataVsk::kDyn] = 17;
  d.Mgn.Vsk[0].Value[TMgnDataVsk::kKin] = 20;
  using T = TMgnDataTpr;
  auto& l1 = d.Mgn.Tpr[0].Value;
  l1[T::kT] = 13.25;
  l1[T::kP] = 0.51;
  l1[T::kF] = 120;
  l1[T::kFnu] = 6;
  l1[T::kK] = 487.5;
  l1[T::kRo] = 842.75;
  l1[T::kVisc] = 20;
  l1[T::kQv] = 885.5;
  l1[T::kQm] = 746.25;
  d.Mgn.Tpr[1].Value[T::kQv] = 1.5;
  d.Mgn.Tpr[2].Value[T::kQv] = 99;  // line 3 is not configured
  // The flag on the second line's record prints as ALARM_FE2_FNU=1.
  d.FlagAlarmTpr[1].FnuOut = 1;

  // Numbers use the comma separator and drop trailing zeros: 16.5 prints as 16,5 and 7 as 7.
  const std::string expected =
      "NewStrMgnDataQen:\r\n"
      "KODPAROL=3\r\nBS13=1\r\nQT13_h=0\r\nQT13_l=1\r\nTT13_l=0\r\nLSH=1\r\nHEAT=0\r\nROTATE=1\r\nDOOR=1\r\n"
      "BIL_WORKED=3\r\nBIK_WORKED=2\r\nGAZ_h=1\r\nDPMAX=0\r\n"
      "NUMQEN=7\r\nKONTRTPR=2\r\nFLDNSA=1\r\nFLDNSB=0\r\nFLVSKA=1\r\nFLVSKB=1\r\n"
      "FLPT13=1\r\nFLTT13=0\r\nFLFT13=1\r\nMAXIMPPRB=720\r\nMASTERDNS=1\r\nMASTERVSK=0\r\n"
      "MADEIMPPRB=3\r\nLC=1\r\nFINAL=0\r\n"
      "TT13=16,5\r\nPT13=0,3\r\nFT13=7\r\nQFT13=10\r\nQFT13_QV=12,5\r\nQFT13_PRC=31,25\r\n"
      "ALARM_PT13=1\r\nALARM_TT13=1\r\nALARM_QFT13_QV=0\r\n"
      "WATER_A0,25\r\nWATER_B0\r\nSERA_A=1,2\r\nSERA_B=1,3\r\n"
      "TT=12,5\r\nPT=0,45\r\nPTIN=0,6\r\nPTOUT=0,4\r\nDPQEN=0,15\r\nVSK=20\r\nDNS=850,5\r\nD20=851,25\r\n"
      "QV=1440\r\nQM=1224\r\nALARM_PT=1\r\nALARM_TT=0\r\n"
      "DT1_T=1000\r\nDT1_DNS=850\r\nDT1_D20=851\r\nDTE1=14,5\r\nALARM_DTE1=0\r\nALARM_DT1_DNS=1\r\n"
      "DT2_T=1100,5\r\nDT2_DNS=0\r\nDT2_D20=0\r\nDTE2=15\r\nALARM_DTE2=1\r\nALARM_DT2_DNS=0\r\n"
      "VT1_MU=17\r\nVT1_NU=20\r\nALARM_VT1_NU=0\r\n"
      "VT2_MU=0\r\nVT2_NU=0\r\nALARM_VT2_NU=1\r\n"
      "TT1=13,25\r\nPT1=0,51\r\nFT1=120\r\nFE1_FNU=6\r\nFE1_KTPR=487,5\r\nFE1_DNS=842,75\r\nFE1_NU=20\r\n"
      "FE1_QV=885,5\r\nFE1_QM=746,25\r\nALARM_FE1_QV=0\r\nALARM_FE1_FNU=0\r\n"
      "TT2=0\r\nPT2=0\r\nFT2=0\r\nFE2_FNU=0\r\nFE2_KTPR=0\r\nFE2_DNS=0\r\nFE2_NU=0\r\n"
      "FE2_QV=1,5\r\nFE2_QM=0\r\nALARM_FE2_QV=0\r\nALARM_FE2_FNU=1\r\n"
      "EndNewStrMgnDataQen\r\n";
  EXPECT_EQ(e.GetNewStrMgnDataQen(), expected);
  // Asking GetStrData for the method by name returns the same block.
  EXPECT_EQ(e.GetStrData("GetNewStrMgnDataQen"), expected);

  // Pulses are rounded as the system rounds, a half to even.
  for (auto [made, shown] : {std::pair{2.5, "MADEIMPPRB=2\r\n"}, {3.5, "MADEIMPPRB=4\r\n"}}) {
    // 2.5 shows 2 and 3.5 shows 4, rather than always rounding the half up.
    d.Mgn.Prb.Made = made;
    EXPECT_NE(e.GetNewStrMgnDataQen().find(shown), std::string::npos) << made;
  }
}
