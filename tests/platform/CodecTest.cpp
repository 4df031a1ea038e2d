#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/Codec.h"

using namespace platform;

namespace {

// The system's iconv as an independent reference for the 1251 table.
std::string IconvToUtf8(const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1251");
  std::string in = bytes, out(bytes.size() * 4 + 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

}  // namespace

TEST(Codec, CyrillicRoundTrip) {
  const struct { const char* utf8; const char* cp1251; } cases[] = {
      {"Модуль СИКН", "\xCC\xEE\xE4\xF3\xEB\xFC \xD1\xC8\xCA\xCD"},
      {"Код: 5", "\xCA\xEE\xE4: 5"},
      {"Ёё№", "\xA8\xB8\xB9"},
      {"plain ASCII 0-9", "plain ASCII 0-9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToCp1251(c.utf8), c.cp1251) << c.utf8;
    EXPECT_EQ(FromCp1251(c.cp1251), c.utf8) << c.utf8;
  }
}

TEST(Codec, CharactersOutsideBecomeQuestionMarks) {
  const struct { const char* utf8; const char* cp1251; } cases[] = {
      {"日本", "??"},
      {"a\xF0\x9F\x98\x80" "b", "a?b"},     // emoji
      {"ä", "?"},                            // Latin-1 letter absent from 1251
      {"\xC3", "?"},                         // truncated UTF-8
      {"x\xFFy", "x?y"},                     // invalid byte
      {"a\xC0\xAF" "b", "a??b"},              // overlong "/"
      {"\xE0\x84\x90", "???"},                 // overlong Cyrillic "А"
      {"\xED\xA0\x80", "???"},                 // a surrogate
      {"\xF4\x90\x80\x80", "????"},            // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(ToCp1251(c.utf8), c.cp1251) << c.utf8;
  EXPECT_EQ(FromCp1251("\x98"), "?");
}

TEST(Codec, EveryByteMatchesIconv) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x98) continue;
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(FromCp1251(byte), IconvToUtf8(byte)) << "byte " << b;
    EXPECT_EQ(ToCp1251(FromCp1251(byte)), byte) << "byte " << b;
  }
}

TEST(Codec, CaseInsensitiveComparison) {
  EXPECT_TRUE(SameText("GetAllData", "getalldata"));
  EXPECT_TRUE(SameText("Привет Ёж", "пРИВЕТ ёЖ"));
  EXPECT_FALSE(SameText("GetAllData", "GetAllDat"));
  EXPECT_EQ(UpperCase("abc абв ё"), "ABC АБВ Ё");
}
