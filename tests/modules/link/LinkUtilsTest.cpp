/*
 * Checks the helpers beside the loaders: hexadecimal conversion, recognising the sample folder,
 * the message sink, the beep handler, and reading words and numbers from a TCfgFile through
 * ReadCfgWord. Each TCfgFile test writes a file under cfg and sets CfgPath before opening it by
 * its bare name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "modules/link/CfgFile.h"
#include "modules/link/tpUtils.h"
#include "tests/support/TestEnv.h"

using testsupport::TestEnv;

TEST(LinkUtils, HexadecimalText) {
  const struct {
    std::string text;
    int32_t value;
  } cases[] = {
      {"$300", 0x300}, {"300", 0x300}, {"   $300", 0x300}, {"ff", 0xFF},
      {"1G", 32},  // G counts 16
      {"", 0},         {"$", 0},       {std::string("12\0" "34", 5), 0x12},
  };
  // HexToInt skips leading spaces and an optional $, and stops at the first byte it does not take:
  // "12\0" "34" gives 0x12, while "" and "$" give 0.
  for (const auto& c : cases) EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
  EXPECT_EQ(WordToHex(0x300), "0300");
  EXPECT_EQ(DWordToHex(0xDEADBEEF), "DEADBEEF");
  EXPECT_EQ(ByteToHex(0x0A), "0A");
}

TEST(LinkUtils, OnlyTheExactSampleFolderNamesAreTheSampleFolder) {
  const struct {
    const char* path;
    bool user;
  } cases[] = {
      {".\\smplcfg\\", false}, {"smplcfg\\", false}, {".\\SMPLCFG\\", true},
      {".\\smplcfg", true},    {".\\", true},        {"c:\\Fel\\Lam\\CfgQen\\", true},
  };
  for (const auto& c : cases) {
    CfgPath = c.path;
    // Only ".\\smplcfg\\" and "smplcfg\\" match; a change of case, a missing trailing backslash or
    // any other folder counts as a user folder.
    EXPECT_EQ(IsUserCfgFolder(), c.user) << c.path;
  }
}

TEST(LinkUtils, MessageSinkKeepsAtMost137Characters) {
  const std::string ch = "Ж";  // one character, two bytes in memory
  std::string text;
  for (int i = 0; i < 200; ++i) text += ch;
  // The limit is in characters, not bytes: of 200 two-byte characters, 137 are kept.
  AddMsgText(text);
  EXPECT_EQ(MsgText(), text.substr(0, 137 * ch.size()));
  // Appending keeps the total at 137 characters by cutting the end of the old text: 134 old
  // characters plus "abc".
  AddMsgText("abc");
  EXPECT_EQ(MsgText(), text.substr(0, 134 * ch.size()) + "abc");
  // LogMsg empties the sink.
  LogMsg("x");
  EXPECT_EQ(MsgText(), "");
}

TEST(LinkUtils, BeepReachesTheInstalledHandlerFromAnyThread) {
  std::atomic<int> beeps{0};
  SetBeepHandler([&] { ++beeps; });
  // The counter is atomic because the handler runs on both threads.
  std::thread other([] { SignalBeep(); });
  SignalBeep();
  other.join();
  EXPECT_EQ(beeps, 2);
}

namespace {

// Every word ReadCfgWord gives for the file, up to the first empty one.
std::vector<std::string> Words(const TestEnv& env, const std::string& bytes) {
  env.write("cfg/t.cfg", bytes);
  CfgPath = "cfg\\";
  TCfgFile f;
  EXPECT_TRUE(f.Open("t.cfg"));
  std::vector<std::string> words;
  // The ten-word cap ends the loop if a file never yields an empty word.
  for (std::string w = ReadCfgWord(f); !w.empty() && words.size() < 10; w = ReadCfgWord(f)) words.push_back(w);
  return words;
}

}  // namespace

TEST(CfgWords, CommentsBlankLinesLengthAndCtrlZ) {
  TestEnv env;
  const std::string w90(90, 'w');
  const struct {
    std::string bytes;
    std::vector<std::string> words;
  } cases[] = {
      {";one\r\n;two\r\n", {}},
      {";only comment, no line end", {}},
      {"  \r\n\t \r\n\r\n  Rk2h 1\r\n", {"Rk2h", "1"}},
      {"a ;rest of line\r\nb", {"a", "b"}},
      {"a\x1A b\r\nc", {"a"}},
      {"\x1A" "a", {}},
      {w90 + " x", {w90.substr(0, 80), w90.substr(80), "x"}},
      {"x\ny\rz", {"x", "y", "z"}},
      {"\xCD\xEE\xEC\xE5\xF0 1", {"Номер", "1"}},
  };
  // Lines over 80 characters split after 80, so 90 w's give 80 and then 10. $1A ends the file
  // wherever it stands, a lone \n or \r ends a line, and Windows-1251 bytes come back as UTF-8
  // text.
  for (const auto& c : cases) EXPECT_EQ(Words(env, c.bytes), c.words) << c.bytes;
}

TEST(CfgFile, NumbersAreAStreamAcrossLineEnds) {
  TestEnv env;
  env.write("cfg/t.cfg", "Rk2h 1\r\n  -2 $1F\r\n3.5 7 rest\r\nnext");
  CfgPath = "cfg\\";
  TCfgFile f;
  ASSERT_TRUE(f.Open("t.cfg"));
  EXPECT_EQ(ReadCfgWord(f), "Rk2h");
  // Numbers are read as a stream across line ends and take $ hex; at end of file ReadInt returns 0
  // without marking the file failed, and Readln drops the rest of the line.
  EXPECT_EQ(f.ReadInt(), 1);
  EXPECT_EQ(f.ReadInt(), -2);
  EXPECT_EQ(f.ReadInt(), 31);
  EXPECT_EQ(f.ReadReal(), 3.5);
  EXPECT_EQ(f.ReadInt(), 7);
  f.Readln();
  EXPECT_EQ(ReadCfgWord(f), "next");
  EXPECT_EQ(f.ReadInt(), 0);  // end of file
  EXPECT_FALSE(f.Failed());
  EXPECT_FALSE(f.Open("missing.cfg"));
}

TEST(CfgFile, AFieldThatIsNotANumberEndsTheProgramWithCode1) {
  TestEnv env;
  env.write("cfg/t.cfg", "Rk2h 1\r\n5 x5\r\n");
  CfgPath = "cfg\\";
  EXPECT_EXIT(
      {
        TCfgFile f;
        f.Open("t.cfg");
        ReadCfgWord(f);
        for (int i = 0; i < 3; ++i) f.ReadInt();
      },
      testing::ExitedWithCode(1), "cfg\\\\t.cfg, строка 2: не число \"x5\"");
}

TEST(CfgFile, AFaultHandlerThatReturnsLeavesTheFileEnded) {
  TestEnv env;
  env.write("cfg/t.cfg", "1.5x 2\r\nword\r\n");
  CfgPath = "cfg\\";
  std::string fault;
  SetConfigFaultHandler([&](const std::string& m) { fault = m; });
  TCfgFile f;
  ASSERT_TRUE(f.Open("t.cfg"));
  // A handler that returns leaves ReadReal at 0 and the file failed and ended, so the next word is
  // empty.
  EXPECT_EQ(f.ReadReal(), 0);
  EXPECT_TRUE(f.Failed());
  EXPECT_EQ(fault, "cfg\\t.cfg, строка 1: не число \"1.5x\"");
  EXPECT_EQ(ReadCfgWord(f), "");
  SetConfigFaultHandler(nullptr);
}
