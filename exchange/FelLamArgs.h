#pragma once
// The arguments of TFelLam's commands: the words after the command word,
// taken with ExtractFields (blank as separator); "rest" is words 2 to 11 with
// the blanks between them.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/WordHelpers.h"
#include "platform/Numbers.h"

namespace fellam {

// The argument word k (2 the first).
inline std::string Arg(const std::string& cmd, int k = 2) { return ExtractFields(cmd, k, 1); }
inline std::string Rest(const std::string& cmd) { return ExtractFields(cmd, 2, 10); }

// Word k as an integer.
inline std::optional<int32_t> IntWord(const std::string& cmd, int k) { return platform::ParseInt(Arg(cmd, k)); }
inline std::optional<int32_t> IntArg(const std::string& cmd) { return IntWord(cmd, 2); }
inline int32_t IntArg(const std::string& cmd, int32_t fallback) { return IntArg(cmd).value_or(fallback); }

inline std::string Flag(bool on) { return on ? "1" : "0"; }

inline bool InRange(std::optional<int32_t> v, int32_t low, int32_t high) { return v && *v >= low && *v <= high; }

}  // namespace fellam
