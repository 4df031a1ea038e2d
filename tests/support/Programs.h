#pragma once
// The helper programs built beside the tests.
#include <string>

namespace testsupport {

// autoclient: one automation client connection driven line by line.
std::string AutoClientPath();
// fakeserver: the program body of an automation server around a trivial window.
std::string FakeServerPath();
// fakesibling: an outside program the station program feeds (prover, mimic diagram).
std::string FakeSiblingPath();

}  // namespace testsupport
