#pragma once
// The line numbers the programs beside the station report, as the station
// takes them: 1..13 a measuring line, 0 none chosen yet, and -1 for anything
// else, a text that is no number or a number that names no line a station
// can have. The station counts from them (a line's index is its number - 1),
// so nothing beyond that range ever reaches its arithmetic.
#include <string>

namespace siblings {

// The prover's answer to "GetCstPvr 1": a real, rounded half to even.
int ProverLine(const std::string& reply);
// The comparison program's answer to "GetNumSlichTpr": an integer.
int ComparisonLine(const std::string& reply);

}  // namespace siblings
