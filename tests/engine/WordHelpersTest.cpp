/*
 * Table-driven checks of three parsing helpers; each failure prints the offending input.
 */
#include <gtest/gtest.h>

#include "engine/WordHelpers.h"
#include "platform/Numbers.h"

TEST(StrToFloatWithDefault, FollowsTheSeparatorGiven) {
  // -1 is the default, returned whenever text fails to parse with the given separator, as with
  // "12.5" under ',' or the out-of-range "1e999"; surrounding spaces and exponents parse.
  const struct { char sep; const char* text; double expected; } cases[] = {
      {',', "12,5", 12.5},  {',', "12.5", -1},   {'.', "12.5", 12.5}, {'.', "12,5", -1},
      {',', "", -1},        {',', "err", -1},    {',', " 7 ", 7},     {',', "-0,25", -0.25},
      {',', "1,5E2", 150},  {',', "1e999", -1},  {',', "Err 5", -1},  {'.', "3.", 3},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToFloatWithDefault(c.text, -1, c.sep), c.expected) << c.sep << " " << c.text;
}

TEST(SkipWords, AdvancesOverWordsAndSeparators) {
  // Positions are 1-based: skipping one word of "ab cd ef" from 1 lands on 4, the "c"; skipping
  // past the end stops at length plus one, 9, and n of zero or less leaves pos alone.
  const struct { const char* text; int n, pos, expected; } cases[] = {
      {"ab cd ef", 1, 1, 4}, {"ab cd ef", 2, 1, 7}, {"ab cd ef", 5, 1, 9}, {"  ab   cd", 1, 1, 8},
      {"ab cd", 0, 1, 1},    {"ab cd", -2, 3, 3},   {"", 1, 1, 1},        {"ab", 1, 9, 9},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    SkipWords(c.n, pos, c.text, ' ');
    EXPECT_EQ(pos, c.expected) << c.text << " n=" << c.n;
  }
}

TEST(ExtractFields, PicksWordsWithTheirSeparators) {
  // Runs of delimiters collapse and a line starting with ';' yields nothing; requested fields come
  // back with their original separators, so "My Folder" keeps its space.
  const struct { const char* text; int first, count; char delim; const char* expected; } cases[] = {
      {"GetCstSum 3", 2, 1, ' ', "3"},
      {"GetAllData", 2, 1, ' ', ""},
      {"a   b    c", 2, 1, ' ', "b"},
      {"   a b", 1, 1, ' ', "a"},
      {"a b c d", 2, 2, ' ', "b c"},
      {"a b c", 2, 10, ' ', "b c"},
      {"x;y;z", 2, 2, ';', "y;z"},
      {"x;y;z", 2, 1, ';', "y"},
      {"x;y;z", 1, 1, ';', "x"},
      {";comment here", 1, 1, ' ', ""},
      {";", 1, 5, ';', ""},
      {"a b", 0, 1, ' ', ""},
      {"a b", 1, 0, ' ', ""},
      {"", 1, 1, ' ', ""},
      {"name=value\r\n", 2, 1, '=', "value"},
      {"SetPathCfg c:\\My Folder\\x", 2, 10, ' ', "c:\\My Folder\\x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractFields(c.text, c.first, c.count, c.delim), c.expected)
        << c.text << " " << c.first << "+" << c.count;
}
