// Texts as the bus carries them: the one-pass decoder against Qt's decoder
// (NULs made "?"), over the texts the program writes and over random bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/BusText.h"

namespace {

QString QtDecoded(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).replace(QChar(0), QLatin1Char('?'));
}

TEST(BusText, DecodesAsQtDoesWithNulsMadeQuestionMarks) {
  const std::string cases[] = {
      "",
      "AllData:\r\n12,5\r\n",
      "Счётчик №1 — 25 °C € ¤",
      std::string("a\0b\0", 4),
      "😀 beyond the basic plane",
      "\xC0\xAF overlong",
      "\xE0\x80\xAF overlong three",
      "\xED\xA0\x80 surrogate",
      "cut \xD0",
      "cut \xE2\x82",
      "\x80 stray",
      "\xFF\xFE",
  };
  for (const std::string& text : cases) EXPECT_EQ(platform::BusText(text), QtDecoded(text)) << text;
}

TEST(BusText, RandomBytesDecodeAsQtDoes) {
  std::mt19937 random(32);
  // Bytes drawn mostly from ASCII, Cyrillic leads and continuations, so that
  // runs of valid and malformed sequences both occur.
  const unsigned char pool[] = {'0', '9', ',', '\r', '\n', 0, 0x7F, 0x80, 0x8F, 0xBF, 0xC2,
                                0xD0, 0xD1, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xFF};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof pool - 1), length(0, 12);
  for (int n = 0; n < 20000; ++n) {
    std::string text(length(random), '\0');
    for (char& c : text) c = static_cast<char>(pool[pick(random)]);
    ASSERT_EQ(platform::BusText(text), QtDecoded(text)) << QByteArray::fromStdString(text).toHex().toStdString();
  }
}

}  // namespace
