// The system mapping file tpSistem.cfg through TFelLam: a real file in the
// configuration folder, answer lines of every mapped model against the named
// values they give, the engine's output texts against the requests they
// queue, the keys and declarations, and the file itself.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <regex>

#include "exchange/FelLam.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "tests/exchange/FelLamProbe.h"
#include "tests/support/TestEnv.h"

namespace {

using Lines = std::vector<std::string>;

class Mapping : public testing::Test {
 protected:
  void TearDown() override { lam.reset(); }

  // A component on cfg\ holding these lines as its tpSistem.cfg.
  void Load(const Lines& cfg, char sep = '.') {
    platform::SetSystemDecimalSeparator(sep);
    std::string text;
    for (const std::string& line : cfg) text += line + "\r\n";
    env.write("cfg/tpSistem.cfg", platform::ToCp1251(text));
    lam = std::make_unique<TFelLam>();
    lam->SetColdJunctionApplier([this](const std::string& model, int32_t n, double t) {
      junctions.push_back(model + " " + std::to_string(n) + " " + platform::FormatG12(t, '.'));
    });
    ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
  }

  // The named values of one pass, without the date-and-time line.
  Lines Named(const Lines& answers) {
    TFelLamProbe::Map(*lam, answers);
    const std::string text = lam->ExecGet("GetStrOutData");
    platform::TStringList lines;
    lines.SetText(text);
    EXPECT_FALSE(lines.Empty());
    if (lines.Empty()) return {};
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"))) << lines[0];
    return Lines(lines.Lines().begin() + 1, lines.Lines().end());
  }

  // The requests queued by one batch of system text (the line is closed, so
  // they wait in the queue).
  Lines Requests(const std::string& text) {
    lam->CmdQueue.Clear();
    EXPECT_EQ(lam->ExecSet("CmdDataToSistem " + text), "1");
    QCoreApplication::sendPostedEvents(lam.get());
    return lam->CmdQueue.Lines();
  }

  testsupport::TestEnv env;
  std::unique_ptr<TFelLam> lam;
  Lines junctions;
};

// ---- Answers to named values ------------------------------------------------------

struct AnswerCase {
  const char* what;
  char sep;
  Lines cfg;
  Lines answers;
  Lines named;
};

TEST_F(Mapping, AnswerLinesToNamedValues) {
  const AnswerCase cases[] = {
      {"plain words and the group A scale: clamp, fraction, '@', inverted and degenerate ranges, unreadable bounds",
       '.',
       {"[", "Rp8a 1", "T1=1 Ix 4 20 0 100", "T2=1 Ix 4 20", "T3=1 Ix @", "T4=2 Ix 4 20 0 100", "T5=3 Ix 20 4 0 100",
        "T6=3 Ix 4 4 0 100", "T7=1 Rsh", "T8=4 Ix", "T9=1 Ix x 20 0 100", "T10=1 Ix 4 20 @ 100", "T11=2 Ix 4 @ 0 100",
        "]"},
       {"Rp8a     1    12.000   2.000  30.000  62.500 0  0 "},
       {"T1=50", "T2=0.5", "T3=12.000", "T4=0", "T5=-62.5", "T6=0", "T7=62.500", "T8=err", "T9=57.8947368421",
        "T10=0.5", "T11=2.000"}},
      {"group B: a range that does not rise and unreadable bounds give 0; the system separator both ways", ',',
       {"[", "Rp6a 2", "U1=1 Ux 20 4 0 100", "U2=2 Ux 4 4 0 100", "U3=3 Ux x 20 0 100", "U4=1 Ux", "U5=1 Ix",
        "U6=3 Ux 4.5 20,5 0 100", "]"},
       {"Rp6a 2  30.000   2.000  12.000"},
       {"U1=0", "U2=0", "U3=60", "U4=30,000", "U5=err", "U6=46,875"}},
      {"error answers give every line of the module its error words", '.',
       {"[", "Rp8a 3", "A=1 Ix 4 20 0 100", "B=1 Rsh", "C", "]", "[", "Rk2a 1", "HN=1 HN", "]"},
       {"Rp8a 3 Err 4", "Rk2a 1 err 5"},
       {"A=Err 4", "B=Err 4", "=Err 4", "HN=err 5"}},
      {"a module without an answer yields nothing; pairs a model lacks give err or nothing", '.',
       {"[", "Rp8a 4", "A=1 Ix", "]", "[", "Rp2h 1", "X=3 Tx", "T=1 Tx", "I=2 Ix 4 20 0 100", "R=2 Rsh", "NOEQ",
        "]", "[", "Rp8a 1", "NOEQ", "]"},
       {"Rp2h 1  21.500 108.400 100.000  12.000  10.000", "Rp8a 1 1.000 2.000 3.000 0 0 0"},
       {"T=21.500", "I=50", "R=10.000", "=err"}},
      {"Rp2u: a fully scaled line does not stop the lines after it", '.',
       {"[", "Rp2u 1", "I=2 Ix 4 20 0 100", "T1=1 Tx", "T2=2 Tx", "K=2 TKC", "M=1 Tmp", "BAD=5 Tx", "]"},
       {"Rp2u 1 20.100 20.200 107.800 107.900 100.000 100.000 12.000 1.200 25.000 3.000 4.000"},
       {"I=50", "T1=20.100", "T2=20.200", "K=4.000", "M=25.000", "BAD=err"}},
      {"Rp2j, Rp8j, Rp8h and Rp6h words", '.',
       {"[", "Rp2j 1", "T3=3 Tx", "I4=4 Ix 0 20", "]", "[", "Rp8j 1", "I6=6 Ix 0 10 0 1", "I7=7 Ix", "]", "[",
        "Rp8h 1", "I16=16 Ix", "R9=9 Rsh", "R2=2 Rsh", "]", "[", "Rp6h 1", "U6=6 Ux", "]"},
       {"Rp2j 1 20.000 30.000 107.000 111.000 100.000 100.000 4.000 5.000 0.400 0.500",
        "Rp8j    1    1.000 2.000 3.000 4.000 5.000 6.000",
        "Rp8h 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16.000 99.854 98.000",
        "Rp6h 1 1.000 2.000 3.000 4.000 5.000 6.000"},
       {"T3=30.000", "I4=0.25", "I6=0.6", "I7=err", "I16=16.000", "R9=98.000", "R2=err", "U6=6.000"}},
      {"two lines of one name take the fields of the first; one name in two sections maps by each section", '.',
       {"[", "Rp8a 1", "A=1 Ix", "A=2 Ix", "]", "[", "Rp8a 2", "A=2 Ix", "]"},
       {"Rp8a 1 1.000 2.000 3.000", "Rp8a 2 4.000 5.000 6.000"},
       {"A=1.000", "A=1.000", "A=5.000"}},
      {"codes without regard to case; '[' inside a section starts nothing; comments skipped; an unclosed section "
       "is dropped",
       '.',
       {"] stray", "[", "rp8a 1", ";A=2 Ix", "A=1 Ix", "[", "B=2 Ix", "]", "[", "Rp8a 2", "]", "[", "Rp8a 2",
        "C=1 Ix"},
       {"RP8A 1 1.000 2.000 3.000", "Rp8a 2 4.000 5.000 6.000"},
       {"A=1.000", "B=2.000"}},
      {"Rk2a by kind alone, Rk2j by its tags, Rw4a words, Rp2q channels", '.',
       {"[", "Rk2a 1", "HN=1 HN", "N=9 N", "F=1 F", "RL1=1 RL1", "X=1 ZZ", "]", "[", "Rk2j 1", "Q1=1 Q", "Q2=2 Q",
        "Z1=1 QZ", "Z2=2 QZ", "N=3 Q", "]", "[", "Rw4a 1", "I=1 I", "R=1 R", "X=2 I", "]", "[", "Rp2q 1",
        "R3=3 Rx", "C4=4 R100", "B=5 Tx", "]"},
       {"Rk2a 1 $0000012C $00000FA0 50.00000 1 0 300 2.00000 1 1 150.0000 10794.00000 0 0 1 0",
        "Rk2j 1 $00000001 $00000002 0.05000  $00000003 $00000004 1 1  150.0000  10794.00000 0 0 0 0 150.0000 $0 $0 "
        "tauA1=  1.2345 tauB1=  2.3456 Q1=  3.4567 tauA2=  0.0000 tauB2=  0.0000 Q2=  0.0000 QZ1=  7.1234",
        "Rw4a 1 12.500 6", "Rp2q 1 1 2 3 4 5 6 7.000 8 9 10 11 12.000"},
       {"HN=$0000012C", "N=300", "F=150.0000", "RL1=1", "Q1=3.4567", "Q2=0.0000", "Z1=7.1234", "Z2=", "I=12.500",
        "R=6", "R3=7.000", "C4=12.000", "B=err"}},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.cfg, c.sep);
    EXPECT_EQ(Named(c.answers), c.named);
  }
}

// Digital ports: words 3 to 6 are the port bytes; with the head's third word
// "1" port 2 reads inverted and bit 7 of port 3 toggled. Ports 0 and 1 are
// echoed in the next request.
TEST_F(Mapping, DigitalPorts) {
  Load({"[", "Rs2a 1 1", "B00=P0 1", "B07=P0 8 1", "B21=P2 1", "B22=P2 2", "B37=P3 7", "BX=Q 1", "B9=P1 9", "]",
        "[", "Rs2a 2", "C=P1 2", "]"});
  EXPECT_EQ(Named({"Rs2a 1 $81 $02 $01 $40", "Rs2a 2 $00 $02 x $FF"}),
            (Lines{"B00=1", "B07=0", "B21=0", "B22=1", "B37=0", "BX=1", "C=1"}));
  ASSERT_TRUE(lam->Rs2a[1] && lam->Rs2a[2]);
  EXPECT_EQ(lam->Rs2a[1]->PortsIn, (std::array<uint8_t, 4>{0x81, 0x02, 0xFE, 0x00}));
  EXPECT_EQ(lam->Rs2a[1]->PortsOut, (std::array<uint8_t, 4>{0x81, 0x02, 0, 0}));
  // An unreadable word keeps the byte.
  EXPECT_EQ(lam->Rs2a[2]->PortsIn, (std::array<uint8_t, 4>{0, 0x02, 0, 0xFF}));
  EXPECT_EQ(Requests("C=1"), (Lines{"Set Rs2a 2 $00 $02 $00 $00"})) << "P1 2 was already set: echoed";
}

// Generators go to their own list; the last ten Rw4a and Rw9h answer lines
// are kept.
TEST_F(Mapping, GeneratorValuesAndAnswerLogs) {
  Load({"[", "Rw9h 1", "F=1 Fx", "N=1 Nx", "]", "[", "Rw4a 1", "I=1 I", "]"});
  for (int i = 1; i <= 12; ++i)
    Named({"Rw9h 1 " + std::to_string(i) + ".000 5.000000 20.00000", "Rw4a 1 " + std::to_string(i) + ".000 6"});
  EXPECT_EQ(Named({"Rw4a 1 4.000 6"}), (Lines{"I=4.000"}));
  EXPECT_EQ(lam->Rw9hOutData.Lines(), Lines{}) << "rebuilt each cycle";
  Named({"Rw9h 1 7.000 5.000000 20.00000"});
  EXPECT_EQ(lam->Rw9hOutData.Lines(), (Lines{"F=20.00000", "N=7.000"}));
  ASSERT_EQ(lam->LastRw4aLines.Count(), 10);
  EXPECT_EQ(lam->LastRw4aLines[0], "Rw4a 1 4.000 6");
  EXPECT_EQ(lam->LastRw4aLines[9], "Rw4a 1 4.000 6");
  ASSERT_EQ(lam->LastRw9hLines.Count(), 10);
  EXPECT_EQ(lam->LastRw9hLines[0], "Rw9h 1 4.000 5.000000 20.00000");
}

// Cold junctions: a channel-1 Tx line of an Rp2h or Rp3a section feeds the
// source of its name, a channel-7 T0 line reads it and hands it to its
// thermocouple module.
TEST_F(Mapping, ColdJunctions) {
  Load({"[", "Rp2h 1", "TCJ=1 Tx", "]", "[", "Rp3a 2", "T0=7 T0 TCJ 25", "TA=3 Tx", "]", "[", "Rp3h 3",
        "T0B=7 T0 TCJ", "T0C=7 T0 NOSUCH", "]", "[", "Rp3h 4", "T0D=7 T0 TCOLD x", "]", "[", "Rp3a 5", "TCOLD=1 Tx",
        "]"},
       ',');
  EXPECT_EQ(lam->ColdJunctions.Lines(), (Lines{"TCJ=25", "TCOLD=20"})) << "initial values until a module answers";
  const std::string rp3a = "Rp3a 2 20.000 107.000 100.000 1.000 45.000 0.000 0.000 0.000 0.000 0.000 0.000";
  const std::string rp3h = "Rp3h 3 1.000 45.000 0 0 0 0 0 0 0 0 0 0";
  const std::string rp3h4 = "Rp3h 4 1.000 45.000 0 0 0 0 0 0 0 0 0 0";
  EXPECT_EQ(Named({rp3a, rp3h, rp3h4}), (Lines{"T0=25", "TA=45,000", "T0B=25", "T0C=err", "T0D=20"}));
  EXPECT_EQ(junctions, (Lines{"Rp3a 2 25", "Rp3h 3 25", "Rp3h 4 20"}));

  // The first source takes the Rp2h answer, the second an Rp3a module's own.
  junctions.clear();
  EXPECT_EQ(Named({"Rp2h 1 21.500 108.400 100.000 12.000 10.000", rp3a, rp3h4,
                   "Rp3a 5 18.250 107.000 100.000 0 0 0 0 0 0 0 0"}),
            (Lines{"TCJ=21,500", "T0=21,500", "TA=45,000", "T0D=20", "TCOLD=18,250"}));
  EXPECT_EQ(junctions, (Lines{"Rp3a 2 21.5", "Rp3h 4 20"}));
  EXPECT_EQ(lam->ColdJunctions.Lines(), (Lines{"TCJ=21,500", "TCOLD=18,250"}));

  // A source below -273 (an offline RTD) is shown but not applied.
  junctions.clear();
  EXPECT_EQ(Named({"Rp2h 1 -300.000 0.000 100.000 0.000 10.000", rp3a}), (Lines{"TCJ=-300,000", "T0=-300,000",
                                                                                "TA=45,000"}));
  EXPECT_TRUE(junctions.empty());
}

// Indicator panels: every Every-th cycle, eight requests of eight values; a
// name's value in fixed notation with three decimals, a name not mapped and
// every name from the 64th on read 0.
TEST_F(Mapping, IndicatorPanels) {
  Lines cfg = {"[", "Rp8a 1", "A=1 Ix", "B=2 Ix", "C=1 Rsh", "]", "[", "Rz2c 5", "COUNT=2", "A", "B", "NOPE", "C", "]",
               "[", "Rz2c 6", "count=3"};
  for (int k = 0; k < 62; ++k) cfg.push_back("NOPE");
  cfg.insert(cfg.end(), {"B", "A", "A", "]", "[", "Rz2c 8", "COUNTX=x", "A", "]", "Rz2c 7"});
  Load(cfg, ',');
  ASSERT_EQ(lam->Rz2c.size(), 4u);
  EXPECT_EQ(lam->Rz2c[0].Every, 2);
  EXPECT_EQ(lam->Rz2c[1].Every, 2) << "the first line of the name in the file counts";
  EXPECT_EQ(lam->Rz2c[1].Names.size(), 65u);
  EXPECT_EQ(lam->Rz2c[2].Every, 0);
  EXPECT_TRUE(lam->Rz2c[3].Names.empty());
  const Lines answer = {"Rp8a 1 1.500 2.250 3.000 x 0 0"};
  Named(answer);
  EXPECT_TRUE(lam->CmdQueue.Empty()) << "first of two cycles";
  Named(answer);
  const Lines& q = lam->CmdQueue.Lines();
  ASSERT_EQ(q.size(), 16u);
  EXPECT_EQ(q[0], "Set Rz2c 5 1 1,500 2,250 0 0,000 0 0 0 0");
  EXPECT_EQ(q[7], "Set Rz2c 5 8 0 0 0 0 0 0 0 0");
  EXPECT_EQ(q[8], "Set Rz2c 6 1 0 0 0 0 0 0 0 0");
  EXPECT_EQ(q[15], "Set Rz2c 6 8 0 0 0 0 0 0 2,250 0") << "names from the 64th on are ignored";
  lam->CmdQueue.Clear();
  Named(answer);
  EXPECT_TRUE(lam->CmdQueue.Empty());
}

// ---- Output texts to requests ---------------------------------------------------------

const Lines kOutputCfg = {
    "[", "Rs2a 1", "LC=P0 1", "FINAL=P2 3 1", "BAD=P5 2", "X9=P1 9", "]",
    "[", "Rk2a 2", "RL1X=1 RL1", "RL2X=1 RL2", "RESTART=1 D1", "]",
    "[", "Rk2h 3", "FE1_FR=1 FR", "FE2_FR=2 FR", "FE1_KF=1 KF", "FE2_KF=2 KF", "FE1_RL=1 RL", "FE3_KF=3 KF", "]",
    "[", "Rw4a 4", "I4=1 I", "R4=1 R", "X4=1 Q", "]",
    "[", "Rw9h 5", "F5=1 Fx", "T5=1 Tx", "M5=1 R", "MIN5=1 Min", "MAX5=1 Max", "]",
    "[", "Rw9n 6", "F61=1 Fx", "F62=2 Fx", "F65=5 Fx", "]",
    "[", "Rw4j 7", "I71=1 Ix", "I73=3 Ix", "]",
    "[", "Rp8a 1", "TT=1 Ix", "]"};

struct OutputCase {
  const char* text;
  Lines requests;
};

TEST_F(Mapping, OutputTextsToRequests) {
  const OutputCase cases[] = {
      {"LC=1", {"Set Rs2a 1 $01 $00 $00 $00"}},
      {"lc=1", {"Set Rs2a 1 $01 $00 $00 $00"}},
      {"FINAL=0", {"Set Rs2a 1 $00 $00 $04 $00"}},
      {"FINAL=1", {"Set Rs2a 1 $00 $00 $00 $00"}},
      {"BAD=1", {"Set Rs2a 1 $00 $00 $00 $00"}},
      {"X9=1", {}},
      {"LC=2", {}},
      {"RL1X=1", {"Set Rk2a 2 0 0 1 0 0"}},
      {"RL2X=0", {"Set Rk2a 2 0 0 0 0 0"}},
      {"RESTART=0", {"Set Rk2a 2 0 0 0 0 1"}},
      {"RESTART=5", {}},
      {"FE1_FR=1", {"Set Rk2h 3 1 0 1 1 0"}},
      {"FE2_FR=1", {"Set Rk2h 3 0 1 1 1 0"}},
      // A K-factor sends the other channel's divider as tpRk2h.cfg keeps it.
      {"FE1_KF=1234,567", {"Set Rk2h 3 0 0 1234.567 65535.9999 1"}},
      {"FE2_KF=1234.567", {"Set Rk2h 3 0 0 2.0000 1234.567 1"}},
      {"FE1_RL=1", {"Set Rk2h 3 0 0 1 0 0"}},
      {"FE3_KF=1,5", {}},
      {"I4=12,5\r\nR4=2", {"Set Rw4a 4 12.5 2"}},
      {"X4=7", {"Set Rw4a 4  6"}},
      {"F5=100,5\r\nT5=2", {"Set Rw9h 5 100.5 3"}},
      {"M5=0\r\nF5=50\r\nT5=1,5", {"Set Rw9h 5 50 1.5 0"}},
      {"M5=4\r\nT5=3", {"Set Rw9h 5 3 4"}},
      {"M5=5\r\nF5=10\r\nMIN5=1\r\nMAX5=2,5", {"Set Rw9h 5 10 1 2.5 5"}},
      {"M5=7", {}},
      {"M5=x", {}},
      {"M5=258\r\nF5=9", {"Set Rw9h 5 9 258"}},
      {"F61=1000,5", {"Set Rw9n 6 1000.5 1"}},
      {"F61=10\r\nF62=20", {"Set Rw9n 6 20 2"}},
      {"F61=10\r\nF65=20", {}},
      {"I73=12", {"Set Rw4j 7 12 3"}},
      {"TT=1\r\nNOPE=1\r\n=1\r\nnoeq", {}},
      {"noeq\r\nLC=1", {"Set Rs2a 1 $01 $00 $00 $00"}},
      // Counter requests at once, then the records in their order.
      {"I4=1\r\nI71=3\r\nF5=7\r\nLC=1\r\nF61=5\r\nFE1_FR=1",
       {"Set Rk2h 3 1 0 1 1 0", "Set Rs2a 1 $01 $00 $00 $00", "Set Rw9h 5 7 3", "Set Rw9n 6 5 1", "Set Rw4a 4 1 6",
        "Set Rw4j 7 3 1"}},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.text);
    env.write("cfg/tpRk2h.cfg", " Rk2h 3 5 23 2 7374.7253 1 1 1 1 2.0000 65535.9999\r\n");
    Load(kOutputCfg);
    EXPECT_EQ(Requests(c.text), c.requests);
  }
}

// The records keep what earlier batches set: a port bit stays until cleared,
// the generator mode stays.
TEST_F(Mapping, OutputRecordsAcrossBatches) {
  Load(kOutputCfg);
  EXPECT_EQ(Requests("LC=1"), (Lines{"Set Rs2a 1 $01 $00 $00 $00"}));
  EXPECT_EQ(Requests("FINAL=0"), (Lines{"Set Rs2a 1 $01 $00 $04 $00"}));
  EXPECT_EQ(Requests("LC=0"), (Lines{"Set Rs2a 1 $00 $00 $04 $00"}));
  EXPECT_EQ(Requests("M5=0\r\nF5=50\r\nT5=1"), (Lines{"Set Rw9h 5 50 1 0"}));
  EXPECT_EQ(Requests("F5=60"), (Lines{"Set Rw9h 5 60 1 0"}));
  EXPECT_EQ(Requests("DT_bad=0"), Lines{}) << "unchanged records send nothing";
}

// A name is found by its first line wherever it stands in a large file,
// without regard to case (Cyrillic too); the lines edited as the window's
// memo gives them back, or one line changed in place, the next batch finds
// the names where they now stand.
TEST_F(Mapping, OutputNamesOfALargeFileAndOfEditedLines) {
  Lines cfg;
  for (int n = 1; n <= 100; ++n) {
    cfg.insert(cfg.end(), {"[", "Rs2a " + std::to_string(n)});
    for (int bit = 1; bit <= 8; ++bit)
      cfg.push_back("D" + std::to_string(n) + "_" + std::to_string(bit) + "=P0 " + std::to_string(bit));
    cfg.push_back("]");
  }
  cfg.insert(cfg.end(), {"[", "Rs2a 7", "Клапан=P1 2", "d100_8=P3 1", "]"});
  Load(cfg);
  EXPECT_EQ(Requests("D100_8=1\r\nклапан=1\r\nD1_1=1"),
            (Lines{"Set Rs2a 1 $01 $00 $00 $00", "Set Rs2a 7 $00 $02 $00 $00", "Set Rs2a 100 $80 $00 $00 $00"}));

  platform::TStringList edited = lam->CfgSistem;
  edited.Insert(2, "Клапан=P0 2");
  lam->CfgSistem = edited;
  EXPECT_EQ(Requests("КЛАПАН=1"), (Lines{"Set Rs2a 1 $03 $00 $00 $00"}));
  lam->CfgSistem[2] = "клапан=P0 3";
  EXPECT_EQ(Requests("Клапан=1"), (Lines{"Set Rs2a 1 $07 $00 $00 $00"}));
}

// ---- Keys, declarations and the file ----------------------------------------------------

TEST_F(Mapping, KeysAndDeclarations) {
  Load({"mintime=500", "MINTIME=600", "FLAGRK2A=2", "FLASHRK2H=1", "FLAGRW9H=1", "Rs2a 3", "Rs2a 3", "Rs2a 101",
        "Rs2a x", "[", "Rs2a 3", "]", "Rk2h 4", "Rk2h 4", "Rk2h 9", "Rw9h 2", "Rw4a 2", "rw4a 3", "Rz2c 1", "Rz2c 1",
        "Rw9n 1", "Rw9n 1", "Rw4j 8", ";Rs2a 5"});
  EXPECT_EQ(lam->MinTime(), 500) << "the first line of a name counts";
  EXPECT_EQ(lam->PriemMode, 2);
  EXPECT_EQ(lam->FlashRk2hMode, 1);
  EXPECT_EQ(lam->FlagRw9h, 1);
  EXPECT_EQ(lam->Rs2aCount, 1);
  EXPECT_TRUE(lam->Rs2a[3].has_value());
  EXPECT_FALSE(lam->Rs2a[5].has_value());
  EXPECT_EQ(lam->Rk2hCount, 2);
  EXPECT_TRUE(lam->Rk2h[4] && lam->Rk2h[4]->Restore);
  ASSERT_TRUE(lam->Rw9h[2] && lam->Rw4a[2]);
  EXPECT_EQ(lam->Rw9h[2]->R, "3");
  EXPECT_EQ(lam->Rw4a[2]->R, "6");
  EXPECT_FALSE(lam->Rw4a[3]) << "model codes as written";
  EXPECT_EQ(lam->Rz2c.size(), 2u);
  ASSERT_EQ(lam->Rw9n.size(), 2u);
  EXPECT_EQ(lam->Rw9n[1].Selected, 1);
  ASSERT_EQ(lam->Rw4j.size(), 1u);
  EXPECT_EQ(lam->Rw4j[0].Number, 8);

  // Out-of-range keys change nothing; a parse starts from no records.
  Load({"MINTIME=170", "FLAGRK2A=3", "FLASHRK2H=x", "Rk2h 1"});
  EXPECT_EQ(lam->MinTime(), 1000);
  EXPECT_EQ(lam->PriemMode, 1);
  EXPECT_EQ(lam->FlashRk2hMode, 0);
  EXPECT_EQ(lam->Rk2hCount, 1);
  EXPECT_TRUE(lam->Rk2h[1]->Restore);
  lam->PriemMode = 0;
  lam->ParseSistemCfg();
  EXPECT_FALSE(lam->Rk2h[1]->Restore) << "mode 0 takes no baseline";
}

TEST_F(Mapping, TextFiles) {
  env.write("cfg/text.cfg", platform::ToCp1251("  ;Комментарий\r\n\r\n   [\n\tRp8a 1\r\n   \r\nT=1 Ix  \r\n"));
  platform::TStringList lines;
  lines.Add("kept");
  EXPECT_FALSE(TFelLam::LoadTextFile("cfg\\missing.cfg", lines));
  EXPECT_EQ(lines.Lines(), Lines{"kept"});
  EXPECT_TRUE(TFelLam::LoadTextFile("cfg\\TEXT.CFG", lines));
  EXPECT_EQ(lines.Lines(), (Lines{";Комментарий", "[", "Rp8a 1", "T=1 Ix  "}));

  lines.Clear();
  for (const char* l : {"  a", "", "  ", "б"}) lines.Add(l);
  EXPECT_EQ(TFelLam::SaveTextFile("cfg\\out.cfg", lines), 0);
  EXPECT_EQ(env.read("cfg/out.cfg"), platform::ToCp1251("a\r\nб\r\n"));
  EXPECT_EQ(lines.Lines(), (Lines{"a", "", "", "б"})) << "trimmed in place";
}

// The operator's edits reach the file when the component saves at shutdown;
// a missing file keeps the text it had, and an empty text never replaces a file.
TEST_F(Mapping, SistemCfgLoadAndSave) {
  Load({"  [", "Rs2a 1", "LC=P0 1", "]"});
  EXPECT_EQ(lam->CfgSistem.Lines(), (Lines{"[", "Rs2a 1", "LC=P0 1", "]"}));
  // The window's memo goes back into the text as the operator left it.
  lam->CfgSistem.Insert(2, "  FINAL=P0 2");
  lam->SaveCfg();
  const std::string saved = "[\r\nRs2a 1\r\nFINAL=P0 2\r\nLC=P0 1\r\n]\r\n";
  EXPECT_EQ(env.read("cfg/tpSistem.cfg"), saved);
  lam->ParseSistemCfg();
  EXPECT_EQ(Requests("FINAL=1"), (Lines{"Set Rs2a 1 $02 $00 $00 $00"}));

  EXPECT_EQ(lam->ExecSet("SetPathCfg other"), "other\\");
  EXPECT_EQ(lam->CfgSistem.Count(), 5) << "no tpSistem.cfg there";
  EXPECT_TRUE(lam->Rs2a[1].has_value());

  lam->ExecSet("SetPathCfg cfg");
  lam->CfgSistem.Clear();
  EXPECT_EQ(lam->SaveSistemCfg(), 0);
  EXPECT_EQ(env.read("cfg/tpSistem.cfg"), saved);
}

}  // namespace

// What the component read and never changed is not written back, in the
// form the site gave it (behind a link to a file of its own, its line ends,
// blanks and empty lines); a change is written once; a file larger than the
// station's lists is not read, said in the exchange log and left as it is.
TEST_F(Mapping, SistemCfgIsWrittenOnlyWhenChangedAndReadOnlyWithinItsSize) {
  const std::string own = "  [\n\nRs2a 1\r\n\tLC=P0 1\n]";
  env.write("site/sistem.txt", own);
  std::filesystem::create_directories(env.path("cfg"));
  std::filesystem::create_symlink(env.path("site/sistem.txt"), env.path("cfg/tpSistem.cfg"));
  lam = std::make_unique<TFelLam>();
  ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
  ASSERT_EQ(lam->CfgSistem.Lines(), (Lines{"[", "Rs2a 1", "LC=P0 1", "]"}));
  lam->SaveCfg();
  lam->SaveCfg();
  EXPECT_EQ(env.read("site/sistem.txt"), own);
  EXPECT_TRUE(std::filesystem::is_symlink(env.path("cfg/tpSistem.cfg")));
  // The window's memo assigned back with the same lines in another form.
  lam->CfgSistem.Insert(1, "   ");
  lam->CfgSistem[2] = "   Rs2a 1";
  EXPECT_EQ(lam->SaveSistemCfg(), 0);
  EXPECT_EQ(env.read("site/sistem.txt"), own);

  lam->CfgSistem.Add("X=P0 2");
  EXPECT_EQ(lam->SaveSistemCfg(), 0);
  const std::string changed = "[\r\nRs2a 1\r\nLC=P0 1\r\n]\r\nX=P0 2\r\n";
  EXPECT_EQ(env.read("site/sistem.txt"), changed) << "written through the link";
  std::filesystem::remove(env.path("site/sistem.txt"));
  EXPECT_EQ(lam->SaveSistemCfg(), 0);
  EXPECT_EQ(env.read("cfg/tpSistem.cfg"), changed) << "a file gone is written again";

  std::filesystem::remove(env.path("cfg/tpSistem.cfg"));
  std::string huge(TFelLam::kMaxTextFileBytes + 1, ' ');
  huge.replace(0, 8, "[\r\nRs2a 2");
  env.write("cfg/tpSistem.cfg", huge);
  lam = std::make_unique<TFelLam>();
  ASSERT_EQ(lam->ExecSet("SetPathCfg cfg"), "cfg\\");
  EXPECT_TRUE(lam->CfgSistem.Empty());
  const std::string log = lam->SendToLam.Text();
  EXPECT_NE(log.find("Файл больше допустимого, не прочитан: cfg\\tpSistem.cfg"), std::string::npos) << log;
  lam->SaveCfg();
  EXPECT_EQ(env.read("cfg/tpSistem.cfg"), huge);
}
