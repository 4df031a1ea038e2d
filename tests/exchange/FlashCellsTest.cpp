// The module FLASH cells apart from any link: the stored forms of the
// values, the designation table, the site's settings file and the slowing
// down of access-code guesses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "exchange/AccessThrottle.h"
#include "exchange/FlashCells.h"
#include "exchange/FlashSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "tests/support/CfgFile.h"

using namespace flash;

namespace {

std::string Hex(const TDividerBytes& b) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X", b[0], b[1], b[2], b[3]);
  return text;
}

// A settings file of the test site, readable by its owner only.
void WriteSettings(const testsupport::TestEnv& env, const std::vector<std::string>& lines, mode_t mode = 0600) {
  testsupport::WriteCfg(env, kSettingsFile, lines);
  ::chmod(env.path(std::string("cfg/") + kSettingsFile).c_str(), mode);
}

const std::vector<std::string> kSite = {
    "; the test site",     "TextMasks=$A5 $5A $3C", "DividerMasks=195 $96 $69", "PassportCode=1234-567",
    "SerialCode=12.34.56", "LinePrefix=ABC",        "DesignationPrefix=ЛАМ-",   "Rtd=ABC-RTD1 1001",
    "ShortDigit=3",        "Short=19 1019",         "Short=25 1025",            "Long=7191 1026",
    "Model=71911 1",       "Model=00021 19",
};

}  // namespace

// A divider is kept as its half: the integer part in two bytes, four decimal
// digits packed in the other two; it reads back in single precision.
TEST(FlashCells, Dividers) {
  const struct {
    double value;
    const char* bytes;
    const char* reads;  // "%1.12g"
  } cases[] = {
      {5.0, "00 02 50 00", "5"},
      {3.14159, "00 01 57 07", "3.1414000988"},
      {65535.9999, "80 00 00 00", "65536"},  // 65536 in single precision
      {1.0, "00 00 50 00", "1"},
      {131070, "FF FF 00 00", "131070"},
      {0.00001, "00 00 00 00", "0"},  // a half below 1E-5 has no digits
  };
  for (const auto& c : cases) {
    const std::optional<TDividerBytes> bytes = DividerBytes(c.value);
    ASSERT_TRUE(bytes) << c.value;
    EXPECT_EQ(Hex(*bytes), c.bytes) << c.value;
    EXPECT_EQ(platform::FormatG12(*DividerValue(*bytes), '.'), c.reads) << c.value;
  }
  for (double refused : {131072.0, 0.0, -2.0}) EXPECT_FALSE(DividerBytes(refused)) << refused;
  EXPECT_FALSE(DividerValue({0x00, 0x01, 0x5A, 0x00})) << "a digit above 9";
  EXPECT_FALSE(DividerValue({0x00, 0x01, 0x50, 0x0F}));
}

// Passport values are the text of their single-precision value, ten
// characters; the serial number six.
TEST(FlashCells, Texts) {
  EXPECT_EQ(PassportText(10994000, '.'), "  10994000");
  EXPECT_EQ(PassportText(12345678901, '.'), "1234567884");  // its single-precision text, cut
  EXPECT_EQ(PassportText(0.1, '.'), "0.10000000");
  EXPECT_EQ(PassportText(0.1, ','), "0,10000000");
  EXPECT_EQ(PassportValue("  10994000"), 10994000);
  EXPECT_EQ(PassportValue("0,10000000"), static_cast<float>(0.1));
  EXPECT_EQ(PassportValue("0.10000000"), static_cast<float>(0.1)) << "either decimal mark";
  for (const char* bad : {"", "          ", "abc", "1.2.3"}) EXPECT_FALSE(PassportValue(bad)) << bad;
  EXPECT_EQ(SerialText(123), "   123");
  EXPECT_EQ(SerialValue("   123"), 123);
  for (const char* bad : {"      ", "12a", "$12"}) EXPECT_FALSE(SerialValue(bad)) << bad;
  EXPECT_EQ(FitText("abcdefghijk", 10), "abcdefghij");
}

TEST(FlashCells, CellMapAndFrames) {
  EXPECT_EQ(Copies(AddressCell), (TCopyCells{0, 16, 32}));
  EXPECT_EQ(Copies(BaudCell), (TCopyCells{1, 17, 33}));
  EXPECT_EQ(Copies([](int c) { return PassportCell(1, c); }), (TCopyCells{256, 326, 396}));
  EXPECT_EQ(Copies([](int c) { return PassportCell(7, c); }), (TCopyCells{316, 386, 456}));
  EXPECT_EQ(Copies([](int c) { return DividerCell(2, c); }), (TCopyCells{470, 478, 486}));
  EXPECT_EQ(Copies(SerialCell), (TCopyCells{490, 496, 502}));
  EXPECT_EQ(WriteCellPayload(0x1EA, 0x42), std::string("\x01\xEA\x42", 3));
  EXPECT_EQ(ReadCellPayload(0x1EA), std::string("\x11\xEA", 2));
  EXPECT_EQ(ReadCellPayload(0x020), std::string("\x10\x20", 2));
  EXPECT_EQ(BaudCode(19200), 4);
  EXPECT_FALSE(BaudCode(5000));
  EXPECT_EQ(BaudOfCode(0), 1200);
  EXPECT_FALSE(BaudOfCode(5));
}

TEST(FlashCells, TypeDescriptions) {
  const std::pair<int32_t, const char*> cases[] = {
      {1, "ТСП 50П  (W=1.3910)"},
      {4, "ТСП 50П  (W=1.3910) + 2-й канал 5 мА"},
      {18, "ТСП 500П (W=1.3910) + 2-й канал 10 В"},
      {19, "ТП ТВР ВР (А) -1"},
      {37, "задатчик F + F (4-30000 Гц)"},
      {1001, "RTD"},
      {1019, "ТП + RTD"},
      {1025, "0-20 мА * 3 канала"},
      {1029, "6  входов + 10 выходов"},
      {38, ""},
      {-1, ""},
      {0, ""},
      {1030, ""},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(TypeDescription(code), text) << code;
}

TEST(FlashSettings, DesignationTable) {
  testsupport::TestEnv env;
  WriteSettings(env, kSite);
  const TSettingsLoad load = LoadSettings("cfg\\");
  ASSERT_TRUE(load.Settings) << load.Problem;
  const TDesignationTable& t = load.Settings->Designations;
  const struct {
    const char* text;
    int32_t type;
    const char* designation;
    const char* version;
  } cases[] = {
      {"abcd", -1, "?", "?"},
      {"ABC-RTD1", 1001, "ABC-RTD1", "?"},
      {"ABCx319", 1019, "ABCx319", "?"},
      {"ABCx325", 1025, "ABCx325", "?"},
      {"ABCx399", -1, "?", "?"},     // the digit matched: no other rule
      {"ABCx419", -1, "?", "?"},     // another digit: the five characters are no number
      {"ABCx7191", 1026, "ABCx7191", "?"},
      {"ABCx7192", -1, "?", "?"},
      {"71911v01", 1, "ЛАМ-719.11v", "01"},
      {"00021", 19, "ЛАМ-000.21", ""},
      {"7191 v01", -1, "?", "?"},    // a blank in the first five
      {"71912v01", -1, "?", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.GetTyp(c.text), c.type) << c.text;
    EXPECT_EQ(t.Designation(c.text), c.designation) << c.text;
    EXPECT_EQ(t.Version(c.text), c.version) << c.text;
  }
}

// The settings are refused as a whole when others may read or write the
// file, and when a line is not one of them; each refusal names the file.
TEST(FlashSettings, FileRules) {
  testsupport::TestEnv env;
  EXPECT_EQ(LoadSettings("cfg\\").Problem, "Настройки FLASH не заданы: cfg\\tpFlash.cfg");
  WriteSettings(env, kSite);
  const TSettingsLoad ok = LoadSettings("cfg\\");
  ASSERT_TRUE(ok.Settings);
  EXPECT_EQ(ok.Settings->TextMasks, (TMasks{0xA5, 0x5A, 0x3C}));
  EXPECT_EQ(ok.Settings->DividerMasks, (TMasks{0xC3, 0x96, 0x69}));
  EXPECT_EQ(ok.Settings->PassportCode, "1234-567");

  for (mode_t mode : {0640, 0604, 0620, 0602}) {
    WriteSettings(env, kSite, mode);
    const TSettingsLoad open = LoadSettings("cfg\\");
    EXPECT_FALSE(open.Settings) << std::oct << mode;
    EXPECT_EQ(open.Problem, "Настройки FLASH не приняты: файл доступен другим пользователям: cfg\\tpFlash.cfg");
  }
  const struct {
    const char* line;
    const char* problem;
  } bad[] = {
      {"TextMasks=$A5 $5A", "ошибка в строке 15"},
      {"TextMasks=$A5 $5A $100", "ошибка в строке 15"},
      {"PassportCode=123", "ошибка в строке 15"},
      {"SerialCode=1234 567", "ошибка в строке 15"},
      {"Model=7191 1", "ошибка в строке 15"},
      {"Unknown=1", "ошибка в строке 15"},
      {"no equals sign", "ошибка в строке 15"},
  };
  for (const auto& b : bad) {
    std::vector<std::string> lines = kSite;
    lines.push_back(b.line);
    WriteSettings(env, lines);
    const TSettingsLoad load = LoadSettings("cfg\\");
    EXPECT_FALSE(load.Settings) << b.line;
    EXPECT_NE(load.Problem.find(b.problem), std::string::npos) << load.Problem;
  }
  WriteSettings(env, {"TextMasks=1 2 3", "DividerMasks=4 5 6", "PassportCode=12345678"});
  EXPECT_EQ(LoadSettings("cfg\\").Problem, "Настройки FLASH не приняты: нет масок или кодов доступа: cfg\\tpFlash.cfg");
}

TEST(FlashSettings, CodesCompareInFull) {
  EXPECT_TRUE(SameCode("1234-567", "1234-567"));
  for (const char* other : {"1234-568", "1234-56", "1234-5678", "", "1234-567 "}) EXPECT_FALSE(SameCode(other, "1234-567"));
  EXPECT_FALSE(SameCode("", "")) << "no code set matches nothing";
}

// Each failure in a row doubles the delay before the next check, up to 64
// s; a success starts again.
TEST(AccessThrottle, GrowingDelay) {
  TAccessThrottle::Clock::time_point now{};
  TAccessThrottle t([&] { return now; });
  EXPECT_EQ(t.Wait().count(), 0);
  const int64_t delays[] = {1, 2, 4, 8, 16, 32, 64, 64, 64};
  for (int64_t d : delays) {
    t.Failed();
    EXPECT_EQ(t.Wait(), std::chrono::seconds(d));
    now += std::chrono::seconds(d) - std::chrono::milliseconds(1);
    EXPECT_EQ(t.Wait().count(), 1);
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(t.Wait().count(), 0);
  }
  t.Succeeded();
  t.Failed();
  EXPECT_EQ(t.Wait(), std::chrono::seconds(1));
}
