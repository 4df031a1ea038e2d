/*
 * Checks a TtpRxxx module on its own and on a line. The tests cover its defaults, the ranges its
 * setters keep and the status its limit setters leave. They also check the fixed-width number text
 * that Real73 and FixedText produce. Open is run against the COM1 emulator from DriverFixture,
 * where each outcome of opening ends in its own status.
 */
#include "modules/drivers/tpRxxx.h"

#include "tests/modules/drivers/DriverFixture.h"

using testsupport::ScriptedModule;

TEST(TtpRxxx, ConstructionValues) {
  const TtpRxxx m;
  EXPECT_EQ(m.GetNumber(), 1);
  EXPECT_EQ(m.GetDescription(), "Модуль ЛАМ");
  EXPECT_EQ(m.GetBoard(), 1);
  EXPECT_EQ(m.GetCom(), 5);
  EXPECT_EQ(m.GetLink(), 8);
  EXPECT_FALSE(m.GetOnLine());
  EXPECT_EQ(m.GetChannel(), 1);
  EXPECT_EQ(m.GetAddress(), 1);
  EXPECT_FALSE(m.GetEnabled());
  EXPECT_EQ(m.GetReply(), "");
  EXPECT_EQ(m.GetHighLimit(), 0);
  EXPECT_EQ(m.GetLowLimit(), 0);
  EXPECT_EQ(m.GetStatus(), stDisabled);
}

// Each setter first gets its upper bound, then the bound plus one, 0 and -1. The getter must still
// return the bound, so each refused value leaves the field and the status untouched.
TEST(TtpRxxx, SettersKeepTheirRanges) {
  using Setter = void (TtpRxxx::*)(int32_t);
  using Getter = int32_t (TtpRxxx::*)() const;
  const struct {
    const char* name;
    Setter set;
    Getter get;
    int32_t high;
  } fields[] = {
      {"Board", &TtpRxxx::SetBoard, &TtpRxxx::GetBoard, 4},
      {"Com", &TtpRxxx::SetCom, &TtpRxxx::GetCom, 20},
      {"Link", &TtpRxxx::SetLink, &TtpRxxx::GetLink, 23},
      {"Channel", &TtpRxxx::SetChannel, &TtpRxxx::GetChannel, 4},
      {"Address", &TtpRxxx::SetAddress, &TtpRxxx::GetAddress, 14},
  };
  for (const auto& f : fields) {
    TtpRxxx m;
    (m.*f.set)(f.high);
    for (int32_t refused : {f.high + 1, 0, -1}) (m.*f.set)(refused);
    EXPECT_EQ((m.*f.get)(), f.high) << f.name;
    EXPECT_EQ(m.GetStatus(), stDisabled) << f.name << ": a refused value sets no status";
  }
}

TEST(TtpRxxx, LimitsSetTheirStatus) {
  TtpRxxx m;
  const struct {
    bool high;
    double value;
    int32_t status;
    double kept;
  } cases[] = {
      {true, 2500.1, stOk, 2500.1}, {true, 2500.2, stHighLimit, 2500.1}, {true, -1e9, stOk, -1e9},
      {false, -200, stOk, -200},    {false, -200.1, stLowLimit, -200},   {false, 1e9, stOk, 1e9},
  };
  for (const auto& c : cases) {
    if (c.high) m.SetHighLimit(c.value);
    else m.SetLowLimit(c.value);
    EXPECT_EQ(m.GetStatus(), c.status) << c.value;
    EXPECT_EQ(c.high ? m.GetHighLimit() : m.GetLowLimit(), c.kept) << c.value;
  }
}


// 0.0005 rounds up to 0.001. 123456.789 needs ten characters, so the text widens past seven
// instead of being cut.
TEST(FixedText, WidthSevenThreeDecimals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{1.5, "  1.500"}, {10, " 10.000"}, {0.0005, "  0.001"},
               {-12.5, "-12.500"}, {123456.789, "123456.789"}, {0, "  0.000"}};
  for (const auto& c : cases) EXPECT_EQ(Real73(c.value), c.text) << c.value;
  EXPECT_EQ(FixedText(3.14159, 10, 5), "   3.14159");
}

class OpenModule : public DriverFixture {};

TEST_F(OpenModule, StatusOfEachOutcome) {
  OpenCom1();
  emu.Attach(1, std::make_shared<ScriptedModule>("Rp8a"));
  emu.Attach(3, std::make_shared<ScriptedModule>("Rp8a", 0x00));  // status bit 3 clear: no module on the line
  const struct {
    const char* what;
    bool enabled;
    bool noLink;
    int32_t address;
    bool online;
    int32_t status;
    const char* reply;
  } cases[] = {
      {"not enabled", false, false, 1, false, stDisabled, ""},
      {"no link for its COM line", true, true, 1, false, stLinkClosed, ""},
      {"identified", true, false, 1, true, stDisabled, "Rp8a"},
      {"no reply", true, false, 2, false, stOffline, ""},
      {"nothing on the line", true, false, 3, false, stFailed, ""},
  };
  // A fresh module per case keeps one case's status from carrying into the next. Address 2 has no
  // emulated module, so it gets no reply.
  for (const auto& c : cases) {
    TtpRxxx m;
    m.SetEnabled(c.enabled);
    m.SetNoLink(c.noLink);
    m.SetLink(23);
    m.SetAddress(c.address);
    m.Open(true);
    EXPECT_EQ(m.GetOnLine(), c.online) << c.what;
    EXPECT_EQ(m.GetStatus(), c.status) << c.what;
    if (c.online) {
      EXPECT_EQ(m.GetReply(), c.reply);
      m.Open(false);
      EXPECT_FALSE(m.GetOnLine());
      EXPECT_EQ(m.GetReply(), "");
    }
  }
}

// No OpenCom1 runs here, so no link is open. An unopened Ttp9171 placed in Links[1] still gives
// stLinkClosed.
TEST_F(OpenModule, ClosedOrMissingLink) {
  TtpRxxx m;
  m.SetEnabled(true);
  m.Open(true);
  EXPECT_EQ(m.GetStatus(), stLinkClosed) << "no link at all";
  tp9171::Links[1] = std::make_unique<Ttp9171>();
  m.Open(true);
  EXPECT_EQ(m.GetStatus(), stLinkClosed) << "a link that is not open";
}
