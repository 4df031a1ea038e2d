#pragma once
// What the read and the change commands share: the command word and the
// integer arguments that follow it.
#include <string>
#include <string_view>

// Command words are compared without regard to the case of Latin letters.
bool SameWord(std::string_view a, std::string_view b);

// Word `Word` (1-based) of a command as an integer; -1 when the word is
// missing or not an integer, so -1 always means "not given".
int IntArg(const std::string& Command, int Word);
