/*
 * These tests check the engine's binary state files with one round trip each time. A fixture
 * engine gets known values and a Save method writes a file under root/c/Fel/Qen. The test then
 * reads or patches the bytes with the BinFileBytes.h helpers, calls Restart, and calls the
 * matching Load method. Offsets are fixed little-endian positions, so expectations such as
 * LineAt(13) + 864 pin the layout itself. Damage is made by resizing, patching or replacing bytes;
 * the checks then expect fresh-engine values, a copy kept aside under a suffix from the fixture's
 * clock, and one line in ListAlarm.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "engine/FileNames.h"
#include "engine/Scramble.h"
#include "platform/Codec.h"
#include "tests/engine/BinFileBytes.h"
#include "tests/engine/EngineFixture.h"

using enginetest::EngineFixture;
using enginetest::F64At;
using enginetest::I32At;
using enginetest::PutF64;
using enginetest::PutI32;

namespace {

// The data folder as a path under the fixture's root.
const std::string kQen = "root/c/Fel/Qen/";

// Builds a file name the way ListAlarm lines show it; for example, Win("ExtCnst.bin") gives
// c:\Fel\Qen\ExtCnst.bin.
std::string Win(const std::string& name) { return "c:\\Fel\\Qen\\" + name; }

bool Exists(const EngineFixture& f, const std::string& relative) { return std::filesystem::exists(f.env.path(relative)); }

// Line n's block (1..13) of the constants file.
std::size_t LineAt(int n) { return 630 + 884 * static_cast<std::size_t>(n - 1); }

void SetKnownConstants(TQenState& D) {
  D.CstSum.Item[TCstSum::kStation] = 77;
  D.CstSum.Item[TCstSum::kCntTpr] = 4;
  D.CstSum.Item[TCstSum::kSmnLen] = 12;
  D.CstSum.Item[TCstSum::kRuchAbc] = 1;
  D.CstPrb = {1234.5, 6789.25};
  D.AlarmCom.Value[0] = 1.5;
  D.AlarmCom.Value[19] = 41.5;
  D.KoefDns[0].Value[TKoefDns::k0] = 11.25;
  D.KoefDns[1].Value[TKoefDns::k21B] = 22.5;
  for (int n : {1, 13}) {
    TKoefTpr& k = D.KoefTpr[n - 1];
    k.Abc[0].Value[0] = 100 + n;
    k.Abc[3].Value[5] = 200 + n;
    k.Fnu[0] = 300 + n;
    k.K[40] = 400 + n;
    D.AlarmTpr[n - 1] = {500.0 + n, 550.0 + n};
    // The five ints of a line's CstTpr sit at block offsets 864 to 880, with NumTpr first.
    D.CstTpr[n - 1] = {600 + n, 150, 1, 0, 1};
  }
  D.AlarmBkk.Value = {41, 11, 12, 0.02};
  D.MonthEndEnabled = 1;
  D.KoefVsk[0].Value = {7.5, 7.25, 7.125};
  D.KoefVsk[1].Value = {9.5, 9.25, 9.125};
}

}  // namespace

// This test pins the current layout. Item i of the 25 int items is at 4 * i, and CstPrb sits at
// 100 and 108. AlarmCom doubles start at 116, with Value[19] at 268. KoefDns[0] starts at 486.
// Thirteen 884-byte line blocks start at 630. The quality block is at 12122 and the one-byte
// month-end flag at 12154. Six viscometer doubles follow, so the file ends at 12203.
TEST(BinFiles, ConstantsStandAtTheirOffsetsAndComeBack) {
  EngineFixture f;
  SetKnownConstants(f.engine->D);
  f.engine->SaveConst(qen::kQenConstBin);
  const std::string bytes = f.env.read(kQen + "QenConst.bin");
  ASSERT_EQ(bytes.size(), 12203u);

  struct Int {
    std::size_t Offset;
    int32_t Value;
  };
  for (const Int& c : {Int{0, 77}, Int{4, 4}, Int{48, 12}, Int{96, 1}, Int{LineAt(1) + 864, 601},
                       Int{LineAt(1) + 868, 150}, Int{LineAt(1) + 872, 1}, Int{LineAt(1) + 880, 1},
                       Int{LineAt(13) + 864, 613}})
    EXPECT_EQ(I32At(bytes, c.Offset), c.Value) << c.Offset;
  struct Real {
    std::size_t Offset;
    double Value;
  };
  // Inside a block, Abc starts at 0 with six doubles per entry, so Abc[3].Value[5] is double 23 at
  // offset 184. Fnu starts at 192 and K at 520, so K[40] lands at 840. The two AlarmTpr doubles
  // follow at 848 and 856. After the blocks, 12146 is AlarmBkk.Value[3] (12122 + 24) and 12195 is
  // KoefVsk[1].Value[2] (12155 + 5 * 8).
  for (const Real& c : {Real{100, 1234.5}, Real{108, 6789.25}, Real{116, 1.5}, Real{268, 41.5}, Real{486, 11.25},
                        Real{622, 22.5}, Real{LineAt(1), 101}, Real{LineAt(1) + 184, 201}, Real{LineAt(1) + 192, 301},
                        Real{LineAt(1) + 840, 401}, Real{LineAt(1) + 848, 501}, Real{LineAt(1) + 856, 551},
                        Real{LineAt(13), 113}, Real{LineAt(13) + 192, 313}, Real{12122, 41}, Real{12146, 0.02},
                        Real{12155, 7.5}, Real{12195, 9.125}})
    EXPECT_EQ(F64At(bytes, c.Offset), c.Value) << c.Offset;
  // The month-end flag is a single byte, so it is compared as a char rather than read with I32At.
  EXPECT_EQ(bytes[12154], 1);

  // After Restart the engine holds fresh values, so each value checked below can only have come
  // from the file.
  f.Restart();
  f.engine->LoadConst(qen::kQenConstBin);
  // The expectation is the loaded state with the known constants laid over it. Fields
  // SetKnownConstants never touches compare equal to themselves, and each touched field must match
  // what was saved.
  TQenState expected = f.engine->D;
  SetKnownConstants(expected);
  const TQenState& D = f.engine->D;
  EXPECT_EQ(D.CstSum.Item, expected.CstSum.Item);
  EXPECT_EQ(D.CstPrb.Cur, 6789.25);
  EXPECT_EQ(D.AlarmCom.Value, expected.AlarmCom.Value);
  EXPECT_EQ(D.KoefDns[1].Value, expected.KoefDns[1].Value);
  for (int n : {0, 1, 12}) {
    EXPECT_EQ(D.KoefTpr[n].K, expected.KoefTpr[n].K) << n;
    EXPECT_EQ(D.KoefTpr[n].Abc[3].Value, expected.KoefTpr[n].Abc[3].Value) << n;
    EXPECT_EQ(D.CstTpr[n].OwnP, expected.CstTpr[n].OwnP) << n;
    EXPECT_EQ(D.AlarmTpr[n].DeltaQ, expected.AlarmTpr[n].DeltaQ) << n;
  }
  EXPECT_EQ(D.CstTpr[1].NumTpr, 2);
  EXPECT_EQ(D.AlarmBkk.Value, expected.AlarmBkk.Value);
  EXPECT_EQ(D.MonthEndEnabled, 1);
  EXPECT_EQ(D.KoefVsk[1].Value, expected.KoefVsk[1].Value);
}

// A file of the older layout lacks the month-end flag and the viscometer
// coefficients, which keep their values; a file of any other size is damaged.
TEST(BinFiles, ConstantsFileOfEitherLayoutComesBackAndAnyOtherSizeIsDamaged) {
  // Read says whether the line blocks came back; MonthEndAndVsk says whether the tail after 12154
  // did too.
  struct Case {
    std::size_t Size;
    bool Read;
    bool MonthEndAndVsk;
  };
  // 12203 is the current size. 12154 is the older size, which is the current file without its
  // 49-byte tail of one flag byte and six doubles. 12000 and 12204 match neither size, and 0 is an
  // empty file.
  for (const Case& c : {Case{12203, true, true}, Case{12154, true, false}, Case{12000, false, false},
                        Case{12204, false, false}, Case{0, false, false}}) {
    EngineFixture f;
    SetKnownConstants(f.engine->D);
    f.engine->SaveConst(qen::kQenConstBin);
    std::string bytes = f.env.read(kQen + "QenConst.bin");
    // This truncates or pads with zero bytes, so each size keeps the saved values at the offsets
    // it still covers.
    bytes.resize(c.Size, '\0');
    f.env.write(kQen + "QenConst.bin", bytes);
    f.Restart();
    TQenState& D = f.engine->D;
    f.engine->LoadConst(qen::kQenConstBin);
    EXPECT_EQ(D.KoefTpr[0].Abc[0].Value[0], c.Read ? 101 : 0) << c.Size;
    EXPECT_EQ(D.CstTpr[12].NumTpr, c.Read ? 613 : 13) << c.Size;
    EXPECT_EQ(D.MonthEndEnabled, c.MonthEndAndVsk ? 1 : 0) << c.Size;
    EXPECT_EQ(D.KoefVsk[0].Value[0], c.MonthEndAndVsk ? 7.5 : 0.0) << c.Size;
    // Only a rejected file is kept aside, under its name plus a suffix taken from the fixture's
    // clock.
    EXPECT_EQ(Exists(f, kQen + "QenConst.bin.20260115_100000"), !c.Read) << c.Size;
  }
}

// One value that is no number, or that its setter would refuse, makes the
// whole file damaged: it is kept aside and named, none of it is used, and a
// save writes a new file beside it.
TEST(BinFiles, ConstantsOutOfTheirSettersRangesMakeTheFileDamaged) {
  const double kNaN = std::nan("");
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* What;
    std::function<void(std::string&)> Damage;
  };
  // item writes a CstSum int at 4 * i and real writes a double at a raw offset. Each returns the
  // patch to apply to a copy of the good file.
  const auto item = [](int i, int32_t v) { return [=](std::string& b) { enginetest::SetI32At(b, 4 * i, v); }; };
  const auto real = [](std::size_t offset, double v) { return [=](std::string& b) { enginetest::SetF64At(b, offset, v); }; };
  // Each case breaks one field, except the last, which breaks the whole file. All-0xFF bytes make
  // every int -1 and every double a NaN.
  const Case cases[] = {
      {"no lines", item(TCstSum::kCntTpr, 0)},
      {"40 lines", item(TCstSum::kCntTpr, 40)},
      {"control line 14", item(TCstSum::kKontrTpr, 14)},
      {"report hour 24", item(TCstSum::kRepHour, 24)},
      {"10-hour shifts", item(TCstSum::kSmnLen, 10)},
      {"no samples per batch", item(TCstSum::kSamples, 0)},
      {"poll period 11", item(TCstSum::kPollPeriod, 11)},
      {"leading densitometer 5", item(TCstSum::kLeadDns, 5)},
      {"station number -1", item(TCstSum::kStation, -1)},
      {"next batch NaN", real(100, kNaN)},
      {"current batch above 200000", real(108, 200001)},
      {"pressure upper limit 11", real(116 + 8 * TAlarmCom::kPMax, 11)},
      {"an unused station double infinite", real(116 + 8 * 17, kInf)},
      {"densitometer coefficient infinite", real(486, -kInf)},
      {"a calibration point NaN", real(LineAt(7) + 192 + 8 * 20, kNaN)},
      {"line 13 maximum flow negative", real(LineAt(13) + 848, -1)},
      {"line 2 meter kind 2", [](std::string& b) { enginetest::SetI32At(b, LineAt(2) + 872, 2); }},
      {"quality-block K-factor 0", real(12122 + 16, 0)},
      {"month-end flag 7", [](std::string& b) { b[12154] = 7; }},
      {"viscometer coefficient NaN", real(12195, kNaN)},
      {"every byte 0xFF", [](std::string& b) { b.assign(b.size(), '\xff'); }},
  };
  // One fixture serves every case, and a save of its state gives the good file each case starts
  // from. Restart before each load makes sure no value from the damaged file can reach the checks.
  EngineFixture f;
  f.engine->SaveConst(qen::kQenConstBin);
  const std::string good = f.env.read(kQen + "QenConst.bin");
  for (const Case& c : cases) {
    std::string bytes = good;
    c.Damage(bytes);
    f.env.write(kQen + "QenConst.bin", bytes);
    f.Restart();
    TQenCalcA& e = *f.engine;
    e.LoadConst(qen::kQenConstBin);
    EXPECT_EQ(e.D.CstSum.Item[TCstSum::kCntTpr], 13) << c.What;
    EXPECT_EQ(e.D.CstPrb.Next, 20000) << c.What;
    EXPECT_EQ(e.D.AlarmCom.Value[TAlarmCom::kPMax], 2.0) << c.What;
    EXPECT_EQ(e.D.MinCount, 12) << c.What;
    // Exactly one alarm line appears per rejected load, since each Restart starts with an empty
    // list.
    ASSERT_EQ(e.D.ListAlarm.Count(), 1) << c.What;
    EXPECT_EQ(e.D.ListAlarm[0],
              "Файл повреждён, сохранён как: c:\\Fel\\Qen\\QenConst.bin.20260115_100000  15.01.2026 10:00:00")
        << c.What;
    // The save after a rejection writes a new QenConst.bin, and the kept copy must still hold the
    // damaged bytes.
    e.SaveConst(qen::kQenConstBin);
    EXPECT_EQ(f.env.read(kQen + "QenConst.bin.20260115_100000"), bytes) << c.What;
    // The fixture clock does not move, so every case is kept under the same suffix; the copy is
    // removed so the next case can use that name.
    std::filesystem::remove(f.env.path(kQen + "QenConst.bin.20260115_100000"));
  }
  // Within the ranges, the minute averaging count follows the poll period, halves to even.
  for (const auto& [poll, count] : {std::pair{8, 8}, std::pair{10, 6}, std::pair{2, 30}}) {
    std::string bytes = good;
    enginetest::SetI32At(bytes, 4 * TCstSum::kPollPeriod, poll);
    f.env.write(kQen + "QenConst.bin", bytes);
    f.engine->LoadConst(qen::kQenConstBin);
    EXPECT_EQ(f.engine->D.MinCount, count) << poll;
  }
}

TEST(BinFiles, OlderLayoutIsImportedOnlyWhileTheConstantsFileIsMissing) {
  EngineFixture f;
  std::string cst;
  // Const01.cst is built by hand in the older layout. It holds 23 ints, 384 bytes of filler and
  // the two batch doubles. Three lines follow, each with a number, a diameter and one more int.
  // Then comes a 210-byte block holding scrambled text at 3 * 21 = 63, and finally 23 zero bytes.
  const int32_t record[23] = {5, 3, 2, 99, 98, 6, 4, 12, 500, 5, 4, 1, 1, 1, 97, 96, 95, 1, 1, 1, 1, 1, 94};
  for (int32_t v : record) PutI32(cst, v);
  cst += std::string(208 + 176, '\x55');
  PutF64(cst, 1000);
  PutF64(cst, 2000);
  for (int n = 1; n <= 3; ++n) {
    PutI32(cst, 10 + n);
    PutI32(cst, 100 + n);
    PutI32(cst, 1);
  }
  std::string parol(210, '\0');
  parol.replace(3 * 21, 4, qen::Scramble("old3"));  // the older, scrambled form
  cst += parol + std::string(23, '\0');
  f.env.write("root/c/Feln/Const01.cst", cst);
  std::string alarm;
  // Alarm01.cst starts with 20 shared doubles of i % 10 + 0.5, so the last one is 9.5. Two doubles
  // per line follow, with QMax first: 100, 200 and 300.
  for (int i = 0; i < 20; ++i) PutF64(alarm, i % 10 + 0.5);
  for (int n = 1; n <= 3; ++n) {
    PutF64(alarm, 100 * n);
    PutF64(alarm, 10 * n);
  }
  f.env.write("root/c/Feln/Alarm01.cst", alarm);
  std::string koef;
  for (int n = 1; n <= 3; ++n)
    for (int i = 0; i < 24 + 41 + 41; ++i) PutF64(koef, n * 1000 + i);
  for (int i = 0; i < 18; ++i) PutF64(koef, 0.25 * i);
  f.env.write("root/c/Feln/Koef01.cst", koef);

  TQenCalcA& e = *f.engine;
  e.LoadConst(qen::kQenConstBin);
  const auto& item = e.D.CstSum.Item;
  const std::pair<int, int32_t> mapped[] = {
      {TCstSum::kStation, 5},   {TCstSum::kCntTpr, 3},     {TCstSum::kKontrTpr, 2}, {TCstSum::kDnsA, 1},
      {TCstSum::kDnsB, 1},      {TCstSum::kRepHour, 6},    {TCstSum::kCh2Len, 4},   {TCstSum::kSmnLen, 12},
      {TCstSum::kSamples, 500}, {TCstSum::kPulseLen, 5},   {TCstSum::kPollPeriod, 4}, {TCstSum::kBkkT, 1},
      {TCstSum::kPrnCh2, 0},    {TCstSum::kArhSut, 1},     {TCstSum::kLeadVsk, 1},  {TCstSum::kRuchAbc, 0}};
  for (const auto& [i, v] : mapped) EXPECT_EQ(item[i], v) << i;
  // A poll period of 4 gives 60 / 4 = 15, the same rule a current file follows.
  EXPECT_EQ(e.D.MinCount, 15);
  EXPECT_EQ(e.D.CstPrb.Cur, 2000);
  EXPECT_EQ(e.D.CstTpr[2].NumTpr, 13);
  EXPECT_EQ(e.D.CstTpr[2].Diam, 103);
  EXPECT_EQ(e.D.CstTpr[3].NumTpr, 4);  // beyond the configured lines: as it was
  EXPECT_EQ(e.D.AlarmCom.Value[19], 9.5);
  EXPECT_EQ(e.D.AlarmTpr[2].QMax, 300);
  EXPECT_EQ(e.D.AlarmTpr[3].QMax, 1900);
  EXPECT_EQ(e.D.KoefTpr[2].K[40], 3000 + 24 + 41 + 40);
  EXPECT_EQ(e.D.KoefDns[1].Value[8], 0.25 * 17);
  // The scrambled text placed at 63 is recognised as level 3.
  EXPECT_EQ(e.GetCheckParol("old3"), 3);
  // The import fills the state but writes no QenConst.bin of its own, so after the next Restart
  // the older files are read again.
  EXPECT_FALSE(Exists(f, kQen + "QenConst.bin"));

  EXPECT_EQ(e.D.ListAlarm.Count(), 0);

  // An older file whose values fail the checks is left out and named; the others are taken.
  std::filesystem::remove(f.env.path(kQen + "QenConst.bin"));
  // The first line's doubles become 0.5, which still passes the checks. Alarm01.cst's kPMax
  // becomes NaN, so only that file is rejected.
  for (int i = 0; i < 24 + 41 + 41; ++i) enginetest::SetF64At(koef, 8 * static_cast<std::size_t>(i), 0.5);
  f.env.write("root/c/Feln/Koef01.cst", koef);
  alarm.replace(8 * TAlarmCom::kPMax, 8, std::string(8, '\xff'));  // NaN
  f.env.write("root/c/Feln/Alarm01.cst", alarm);
  f.Restart();
  f.engine->LoadConst(qen::kQenConstBin);
  // Const01.cst and Koef01.cst are still taken, while Alarm01.cst falls back to fresh values, with
  // Value[19] at 40. The alarm line names the older file itself and names no kept-aside copy.
  EXPECT_EQ(f.engine->D.CstSum.Item[TCstSum::kStation], 5);
  EXPECT_EQ(f.engine->D.AlarmCom.Value[19], 40);
  EXPECT_EQ(f.engine->D.KoefTpr[0].K[40], 0.5);
  ASSERT_EQ(f.engine->D.ListAlarm.Count(), 1);
  EXPECT_EQ(f.engine->D.ListAlarm[0], "Файл повреждён: c:\\Feln\\Alarm01.cst  15.01.2026 10:00:00");

  // Once the station's own file exists, the older files are not read again.
  TQenCalcA& e2 = *f.engine;
  e2.D.CstSum.Item[TCstSum::kStation] = 8;
  // The save creates QenConst.bin and the load that follows reads it. Station 8 therefore wins
  // over the 5 that the older record still holds.
  e2.SaveConst(qen::kQenConstBin);
  e2.LoadConst(qen::kQenConstBin);
  EXPECT_EQ(e2.D.CstSum.Item[TCstSum::kStation], 8);
}

// Each print record is 96 bytes. The full ring is 129 * 96 = 12384 bytes, and an older file's 81
// records make 81 * 96 = 7776.
TEST(BinFiles, PrintRecordsComeBackAll129OrThe81OfAnOlderFile) {
  EngineFixture f;
  for (int k = 0; k < qen::kCntPrtOtch; ++k)
    for (int j = 0; j < TPrtOtch::kCount; ++j) f.engine->D.PrtOtch[k].Value[j] = k * 100 + j + 0.5;
  f.engine->D.PrtOtch[80].Value[TPrtOtch::kEnd] = f.now;  // the last day close: today
  f.engine->SaveOtchet(qen::kQenOtchetBin);
  const std::string bytes = f.env.read(kQen + "QenOtchet.bin");
  ASSERT_EQ(bytes.size(), 12384u);
  EXPECT_EQ(F64At(bytes, 96 * 81 + 8), 8101.5);

  for (std::size_t size : {12384u, 7776u}) {
    f.env.write(kQen + "QenOtchet.bin", bytes.substr(0, size));
    f.Restart();
    // -7 marks record 128 before the load. The 81-record file must leave it alone, and the full
    // file must overwrite it with 12805.5.
    f.engine->D.PrtOtch[128].Value[5] = -7;
    f.engine->LoadOtchet(qen::kQenOtchetBin);
    EXPECT_EQ(f.engine->D.PrtOtch[80].Value[11], 8011.5) << size;
    EXPECT_EQ(f.engine->D.PrtOtch[128].Value[5], size == 7776u ? -7 : 12805.5) << size;
  }
}

// Loaded with the rings after the report day they were last written in
// ended (report hour 0), today's records become the previous day's.
TEST(BinFiles, PrintRecordsLoadedAfterTheirDayMoveToThePreviousDay) {
  // Report hour 0 and the fixture clock at 10:00 put the day boundary 10 hours back. So 5 hours
  // ago lies in today and 12 hours ago lies in the previous day.
  for (const double hoursAgo : {5.0, 12.0}) {
    EngineFixture f;
    TQenState& D = f.engine->D;
    D.PrtOtch[81].Value[TPrtOtch::kEnd] = f.now - hoursAgo / 24;
    D.PrtOtch[81].Value[TPrtOtch::kV] = 81;
    f.engine->SaveOtchet(qen::kQenOtchetBin);
    f.Restart();
    f.engine->LoadOtchet(qen::kQenOtchetBin);
    f.engine->LoadTekRepD(qen::kQenTekRepDBin);
    const bool moved = hoursAgo > 10;
    // A move puts record 81's content at 105, 24 places on, and leaves 81 empty.
    EXPECT_EQ(f.engine->D.PrtOtch[81].Value[TPrtOtch::kV], moved ? 0 : 81) << hoursAgo;
    EXPECT_EQ(f.engine->D.PrtOtch[105].Value[TPrtOtch::kV], moved ? 81 : 0) << hoursAgo;
  }
}

// The sums beside the rings end with the time of the last day close month
// end forced; a sums file of the earlier layout, which ends before it, is
// still taken whole (no close forced), and a time that is no date damages it.
TEST(BinFiles, CloseSumsOfEitherLayoutComeBack) {
  EngineFixture f;
  // The forced close becomes the last 8 bytes of QenRepData.sum, the sums file beside the rings.
  const TDateTime forced = platform::EncodeDateTime(2026, 4, 1, 7, 0, 0);
  f.engine->D.MonthEndClose = forced;
  // A count of 0 stands apart from the -1 that shows when no sums were taken.
  f.engine->D.SutToMes.Count = 0;
  f.engine->SaveRepData(qen::kQenRepDataBin);
  const std::string sums = f.env.read(kQen + "QenRepData.sum");
  const struct {
    std::string bytes;
    TDateTime monthEndClose;
    int32_t count;  // -1: the sums were not taken
  } cases[] = {{sums, forced, 0},
               {sums.substr(0, sums.size() - 8), 0, 0},
               {sums.substr(0, sums.size() - 8) + std::string(8, '\xff'), 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    f.env.write(kQen + "QenRepData.sum", c.bytes);
    f.Restart();
    f.engine->LoadRepData(qen::kQenRepDataBin);
    EXPECT_EQ(f.engine->D.MonthEndClose, c.monthEndClose);
    EXPECT_EQ(f.engine->D.SutToMes.Count, c.count);
  }
}

// Open records loaded eight hour boundaries after their last cycle: the
// hour ring closes the open hour and moves on by seven empty hours.
TEST(BinFiles, OpenRecordsLoadCatchesTheRingsUp) {
  EngineFixture f;
  TQenState& D = f.engine->D;
  // The open hour's last cycle is 7.8 hours before the fixture's 10:00, at 02:12. The boundaries
  // from 03:00 to 10:00 make eight, so its 12 ends up at hours[8], and hours[1] to hours[7] are
  // the empty hours in between.
  auto& hours = D.Ring(qen::kRangeChas);
  hours[1].Time = f.now - 8.5 / 24;
  hours[0].Time = f.now - 7.8 / 24;
  hours[0].Line[0].Value[TRepData::kV] = 12;
  f.engine->SaveTekRepD(qen::kQenTekRepDBin);
  // Save and load run with no Restart, so the catch-up works on the same ring that was saved.
  f.engine->LoadTekRepD(qen::kQenTekRepDBin);
  EXPECT_EQ(hours[8].Line[0].Value[TRepData::kV], 12);
  for (int s = 1; s < 8; ++s) EXPECT_EQ(hours[s].Line[0].Value[TRepData::kV], 0) << s;

  // A file that cannot be opened: neither read nor catch-up.
  std::filesystem::remove(f.env.path(kQen + "QenTekRepD.bin"));
  // A folder under the file's name makes opening the file fail.
  std::filesystem::create_directories(f.env.path(kQen + "QenTekRepD.bin"));
  // This time would start another catch-up if the load went on. hours[8] still holding 12 shows
  // the ring was left alone, and the failed open adds one alarm line.
  hours[1].Time = f.now - 3.0 / 24;
  f.engine->LoadTekRepD(qen::kQenTekRepDBin);
  EXPECT_EQ(hours[8].Line[0].Value[TRepData::kV], 12);
  EXPECT_EQ(D.ListAlarm.Count(), 1);
}

// The sampler's pulse count of the batch, across a restart (report hour 0, 8-hour shifts).
TEST(BinFiles, SamplerCountGoesOnOnlyWithinItsShiftAndDay) {
  struct Case {
    TDateTime Restart;
    double Made;
  };
  // With report hour 0 and 8-hour shifts, shifts start at 00:00, 08:00 and 16:00. 15:59 is still
  // in the saved shift 1 and 16:00 starts shift 2. The next day's 10:00 has index 1 again but a
  // different date.
  const Case cases[] = {
      {platform::EncodeDateTime(2026, 1, 15, 10, 30, 0), 7},  // the same shift
      {platform::EncodeDateTime(2026, 1, 15, 15, 59, 0), 7},
      {platform::EncodeDateTime(2026, 1, 15, 16, 0, 0), 0},  // the next shift
      {platform::EncodeDateTime(2026, 1, 16, 10, 0, 0), 0},  // the same shift of the next day
  };
  for (const Case& c : cases) {
    EngineFixture f;
    f.engine->D.Mgn.Prb.Made = 7;
    f.engine->SaveMadeImpPrb(qen::kMadeImpPrbBin);
    // The 18-byte file holds the count as a double at 0, the shift index as an int at 8, and the
    // year, month and day as 16-bit values at 12, 14 and 16.
    const std::string bytes = f.env.read(kQen + "MadeImpPrb.bin");
    ASSERT_EQ(bytes.size(), 18u);
    EXPECT_EQ(F64At(bytes, 0), 7);
    EXPECT_EQ(I32At(bytes, 8), 1);  // 10:00 lies in the second shift
    EXPECT_EQ(enginetest::UintAt(bytes, 12, 2), 2026u);
    EXPECT_EQ(enginetest::UintAt(bytes, 14, 2), 1u);
    EXPECT_EQ(enginetest::UintAt(bytes, 16, 2), 15u);
    f.now = c.Restart;
    f.Restart();
    // Setting 3 before the load shows that a count which does not carry over is set to 0, not left
    // as it was.
    f.engine->D.Mgn.Prb.Made = 3;
    f.engine->LoadMadeImpPrb(qen::kMadeImpPrbBin);
    EXPECT_EQ(f.engine->D.Mgn.Prb.Made, c.Made) << platform::FormatDateTime("dd.mm hh:nn", c.Restart);
  }
}

// A shift is the one the report hour or a shift boundary opened, whatever the
// calendar date: the count goes on over midnight and through the report
// hour's own hour, and never carries into another shift of the same date.
TEST(BinFiles, SamplerCountFollowsTheShiftNotTheCalendar) {
  struct Case {
    const char* what;
    int repHour, shiftLen;
    TDateTime save, restart;
    double made;
  };
  using platform::EncodeDateTime;
  // With report hour 10 and 8-hour shifts, shifts open at 10:00, 18:00 and 02:00. So 23:30 and
  // 01:59 the next day share the 18:00 shift, and 02:00 opens the next one. 01:30 and 18:30 of one
  // date fall in 18:00 shifts of two report days. With 12-hour shifts, 22:30 and 09:59 share the
  // 22:00 shift.
  const Case cases[] = {
      {"the report hour opens the first shift", 0, 8, EncodeDateTime(2026, 1, 15, 0, 30, 0),
       EncodeDateTime(2026, 1, 15, 1, 30, 0), 7},
      {"a shift over midnight", 10, 8, EncodeDateTime(2026, 1, 15, 23, 30, 0), EncodeDateTime(2026, 1, 16, 1, 59, 0),
       7},
      {"the next shift ends it", 10, 8, EncodeDateTime(2026, 1, 15, 23, 30, 0), EncodeDateTime(2026, 1, 16, 2, 0, 0),
       0},
      {"the same shift of the next report day on the same date", 10, 8, EncodeDateTime(2026, 1, 16, 1, 30, 0),
       EncodeDateTime(2026, 1, 16, 18, 30, 0), 0},
      {"twelve-hour shifts", 10, 12, EncodeDateTime(2026, 1, 15, 22, 30, 0), EncodeDateTime(2026, 1, 16, 9, 59, 0), 7},
  };
  for (const Case& c : cases) {
    EngineFixture f(',', c.save);
    // Restart brings fresh constants, so the calendar is set again after it; otherwise the load
    // would judge shifts by other settings.
    auto calendar = [&c](TQenCalcA& e) {
      e.SetCstSum(TCstSum::kRepHour, c.repHour);
      e.SetCstSum(TCstSum::kSmnLen, c.shiftLen);
    };
    calendar(*f.engine);
    f.engine->D.Mgn.Prb.Made = 7;
    f.engine->SaveMadeImpPrb(qen::kMadeImpPrbBin);
    f.now = c.restart;
    f.Restart();
    calendar(*f.engine);
    f.engine->LoadMadeImpPrb(qen::kMadeImpPrbBin);
    EXPECT_EQ(f.engine->D.Mgn.Prb.Made, c.made) << c.what;
  }
}

TEST(BinFiles, SamplerCountIsWrittenOnlyWhenItChanged) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.SaveMadeImpPrb(qen::kMadeImpPrbBin);  // the first save always writes, even 0
  EXPECT_TRUE(Exists(f, kQen + "MadeImpPrb.bin"));
  std::filesystem::remove(f.env.path(kQen + "MadeImpPrb.bin"));
  // The count is still the 0 last written, so this save leaves the removed file missing.
  e.SaveMadeImpPrb(qen::kMadeImpPrbBin);
  EXPECT_FALSE(Exists(f, kQen + "MadeImpPrb.bin"));
  e.D.Mgn.Prb.Made = 1;
  e.SaveMadeImpPrb(qen::kMadeImpPrbBin);
  EXPECT_EQ(F64At(f.env.read(kQen + "MadeImpPrb.bin"), 0), 1);
}

TEST(BinFiles, SamplerControlComesBackAndALevelIsSentAgain) {
  struct Case {
    int32_t Type, Active;
    std::vector<std::string> Sent;
    std::vector<int> Refresh;
  };
  // Type 0 sends nothing on load. Type 1 and type 2 each send one FINAL line and record one
  // refresh, 5 for type 1 and 4 for type 2.
  for (const Case& c : {Case{0, 1, {}, {}}, Case{1, 1, {"FINAL=1\r\n"}, {5}}, Case{2, 0, {"FINAL=0\r\n"}, {4}}}) {
    EngineFixture f;
    f.engine->D.ExtCnst = {c.Type, c.Active};
    f.engine->SaveExtCnst(qen::kExtCnstBin);
    // The file is two int32 fields, 8 bytes in all.
    EXPECT_EQ(f.env.read(kQen + "ExtCnst.bin").size(), 8u);
    f.Restart();
    f.engine->LoadExtCnst(qen::kExtCnstBin);
    EXPECT_EQ(f.engine->D.ExtCnst.TypePrb, c.Type);
    EXPECT_EQ(f.engine->D.ExtCnst.ActivePrb, c.Active);
    EXPECT_EQ(f.sent, c.Sent) << c.Type;
    EXPECT_EQ(f.refresh, c.Refresh) << c.Type;
  }
}

TEST(BinFiles, ListFilesComeBackInEachStringForm) {
  struct Case {
    std::string Text;
    char Form;
  };
  // The form byte depends on the text. It is 6 for empty or short plain text and 12 for a
  // 300-character line. It is 20 for text holding a character whose scrambled byte Windows-1251
  // leaves unassigned.
  const Case cases[] = {
      {"", 6},
      {"Err 1  15.01.2026 10:00:00\r\n", 6},
      {std::string(300, 'x') + "\r\n", 12},
      // "ѓ" scrambles to the one byte that Windows-1251 leaves unassigned.
      {"Давление выше нормы! ѓ  15.01.2026 10:00:00\r\nTT\r\n", 20},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    f.engine->D.ListIzmen.SetText(c.Text);
    f.engine->SaveListFile(f.engine->D.ListIzmen, qen::kQenIzmenBin);
    const std::string bytes = f.env.read(kQen + "QenIzmen.bin");
    ASSERT_GE(bytes.size(), 3u);
    // Every form starts with byte 1 and ends with a 0 byte. In form 6 the scrambled text fills
    // bytes 3 up to that last byte.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], c.Form) << c.Text;
    EXPECT_EQ(bytes.back(), 0);
    if (c.Form == 6) {
      EXPECT_EQ(bytes.substr(3, bytes.size() - 4), qen::Scramble(c.Text));
    }
    f.Restart();
    // Text set before loading must be replaced by the file's text, not added to.
    f.engine->D.ListIzmen.SetText("before\r\n");
    f.engine->LoadListFile(f.engine->D.ListIzmen, qen::kQenIzmenBin);
    EXPECT_EQ(f.engine->D.ListIzmen.Text(), c.Text);
  }
}

TEST(BinFiles, ADamagedListFileIsKeptAsideAndTheOtherListStillLoads) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  e.D.ListIzmen.SetText("change\r\n");
  e.SaveListFile(e.D.ListIzmen, qen::kQenIzmenBin);
  // Byte 1 is 0x14, the form 20 from the test above, and the length 0x7FFFFFFF runs far past the
  // six bytes.
  f.env.write(kQen + "QenAlarm.bin", std::string("\x01\x14\xff\xff\xff\x7f", 6));  // length past the end
  e.D.ListIzmen.Clear();
  e.D.ListAlarm.SetText("kept\r\n");
  // The damaged alarm list loads first. The list in memory keeps "kept" and gains the damaged-file
  // line, and QenIzmen.bin still loads after it.
  e.LoadListFile(e.D.ListAlarm, qen::kQenAlarmBin);
  e.LoadListFile(e.D.ListIzmen, qen::kQenIzmenBin);
  ASSERT_EQ(e.D.ListAlarm.Count(), 2);
  EXPECT_EQ(e.D.ListAlarm[0], "kept");
  EXPECT_EQ(e.D.ListAlarm[1],
            "Файл повреждён, сохранён как: c:\\Fel\\Qen\\QenAlarm.bin.20260115_100000  15.01.2026 10:00:00");
  EXPECT_EQ(e.D.ListIzmen.Text(), "change\r\n");
}

// A data folder that cannot be written: every save says so once and leaves
// the others going; saves that fail again add nothing.
TEST(BinFiles, EverySaveThatCannotWriteAddsItsLineOnce) {
  EngineFixture f;
  TQenCalcA& e = *f.engine;
  // A plain file where the data folder should be makes every write there fail.
  f.env.write("root/c/Fel/Qen", "not a folder");
  e.D.Mgn.Prb.Made = 3;
  const std::pair<std::string, std::function<void()>> saves[] = {
      {"QenConst.bin", [&] { e.SaveConst(qen::kQenConstBin); }},
      {"QenOtchet.bin", [&] { e.SaveOtchet(qen::kQenOtchetBin); }},
      {"QenRepData.bin", [&] { e.SaveRepData(qen::kQenRepDataBin); }},
      {"QenTekRepD.bin", [&] { e.LoadTekRepD(qen::kQenTekRepDBin); }},  // cannot create it
      {"ExtCnst.bin", [&] { e.SaveExtCnst(qen::kExtCnstBin); }},
      {"MadeImpPrb.bin", [&] { e.SaveMadeImpPrb(qen::kMadeImpPrbBin); }},
      {"QenIzmen.bin", [&] { e.SaveListFile(e.D.ListIzmen, qen::kQenIzmenBin); }},
      {"QenAlarm.bin", [&] { e.SaveListFile(e.D.ListAlarm, qen::kQenAlarmBin); }},
  };
  for (const auto& [name, save] : saves) {
    // Each save must add exactly one line, and that line must name its own file in the engine's
    // form.
    const int before = e.D.ListAlarm.Count();
    save();
    ASSERT_EQ(e.D.ListAlarm.Count(), before + 1) << name;
    EXPECT_EQ(e.D.ListAlarm[before], "Ошибка записи в файл: " + Win(name) + "  15.01.2026 10:00:00");
  }
  const int named = e.D.ListAlarm.Count();
  // A second round of the same failing saves, plus SaveTekRepD whose name is already listed, adds
  // no line.
  for (const auto& [name, save] : saves) save();
  e.SaveTekRepD(qen::kQenTekRepDBin);
  EXPECT_EQ(e.D.ListAlarm.Count(), named);
  EXPECT_TRUE(f.refresh.empty());  // the plain form
}
