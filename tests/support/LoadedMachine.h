#pragma once
// What the tests allow a machine loaded to four times its cores, with the
// sanitizers on (CI runs on whatever machine a developer has).
#include <chrono>

namespace testsupport {

// How long a test waits for an event before it calls it missing.
inline constexpr std::chrono::milliseconds kWait{30000};

// How much later than it asked a thread of the test or of the program may
// wake. An upper bound on a short duration is what the program is meant to
// take plus this room; the fault the bound catches takes longer than both.
inline constexpr std::chrono::milliseconds kLateWake{1000};

}  // namespace testsupport
