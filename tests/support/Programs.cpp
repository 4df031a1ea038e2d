#include "tests/support/Programs.h"

namespace testsupport {

std::string AutoClientPath() { return QEN_AUTOCLIENT_PATH; }
std::string FakeServerPath() { return QEN_FAKESERVER_PATH; }
std::string FakeSiblingPath() { return QEN_FAKESIBLING_PATH; }

}  // namespace testsupport
