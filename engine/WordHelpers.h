#pragma once
// The number and word helpers every text of the system passes through.
#include <string>

// Real conversion with the decimal separator of the one who wrote the text
// (the engine passes its own, taken at its construction), else the system's
// as it is now; Default when the text is not a number (empty, "err", a point
// where the separator is a comma, an exponent beyond the range of a double).
double StrToFloatWithDefault(const std::string& Text, double Default, char Separator);
double StrToFloatWithDefault(const std::string& Text, double Default);

// Advances the 1-based position Pos past N words of Text; a run of
// delimiters counts as one separator. Pos never passes length + 1.
void SkipWords(int N, int& Pos, const std::string& Text, char Delimiter);

// Words First .. First+Count-1 (1-based) of Text with the separators between
// them, trimmed of blanks and control characters, with one trailing and one
// leading delimiter removed. Empty for an empty text, a text beginning with
// ";", or First or Count below 1.
void ExtractFields(const std::string& Text, int First, int Count, std::string& Result, char Delimiter);

inline std::string ExtractFields(const std::string& Text, int First, int Count, char Delimiter = ' ') {
  std::string result;
  ExtractFields(Text, First, Count, result, Delimiter);
  return result;
}
