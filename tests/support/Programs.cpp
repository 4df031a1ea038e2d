#include "tests/support/Programs.h"

namespace testsupport {

std::string AutoClientPath() { return QEN_AUTOCLIENT_PATH; }
std::string FakeServerPath() { return QEN_FAKESERVER_PATH; }

}  // namespace testsupport
