/*
 * Parses numbers with a default and splits text into delimiter-separated words, counting positions
 * from 1.
 */
#include "engine/WordHelpers.h"

#include "platform/Numbers.h"

double StrToFloatWithDefault(const std::string& Text, double Default, char Separator) {
  return platform::ParseReal(Text, Separator).value_or(Default);
}

double StrToFloatWithDefault(const std::string& Text, double Default) {
  return StrToFloatWithDefault(Text, Default, platform::SystemDecimalSeparator());
}

void SkipWords(int N, int& Pos, const std::string& Text, char Delimiter) {
  const int len = static_cast<int>(Text.size());
  if (Pos < 1) return;  // an index outside the text ends the routine quietly
  auto at = [&](int p) { return Text[static_cast<std::size_t>(p - 1)]; };
  // Each step skips delimiters, one word and the delimiters after it, so Pos ends on the next word
  // or past the end.
  for (int i = 0; i < N; ++i) {
    while (Pos <= len && at(Pos) == Delimiter) ++Pos;
    while (Pos <= len && at(Pos) != Delimiter) ++Pos;
    while (Pos <= len && at(Pos) == Delimiter) ++Pos;
  }
}

void ExtractFields(const std::string& Text, int First, int Count, std::string& Result, char Delimiter) {
  Result.clear();
  // A line that starts with ';' yields nothing.
  if (Text.empty() || Text[0] == ';' || First < 1 || Count < 1) return;
  int start = 1;
  if (First > 1) SkipWords(First - 1, start, Text, Delimiter);
  int stop = start;
  SkipWords(Count, stop, Text, Delimiter);
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  // With a space delimiter, "SET  12 x", First 2 and Count 1 give start 6 and stop 9, and "12 " is
  // trimmed to "12".
  std::size_t b = static_cast<std::size_t>(start - 1);
  std::size_t e = static_cast<std::size_t>(stop - 1);
  while (b < e && blank(Text[b])) ++b;
  while (e > b && blank(Text[e - 1])) --e;
  Result.assign(Text, b, e - b);
  // One delimiter left at either end by the word skipping is dropped.
  if (!Result.empty() && Result.back() == Delimiter) Result.pop_back();
  if (!Result.empty() && Result.front() == Delimiter) Result.erase(0, 1);
}
