/*
 * Matches command words case-blind for Latin letters and reads a word of a command as an integer,
 * giving -1 when it is absent.
 */
#include "engine/TextCommand.h"

#include <algorithm>

#include "engine/WordHelpers.h"
#include "platform/Numbers.h"

bool SameWord(std::string_view a, std::string_view b) {
  // Other bytes compare exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

int IntArg(const std::string& Command, int Word) {
  return platform::ParseInt(ExtractFields(Command, Word, 1)).value_or(-1);
}
