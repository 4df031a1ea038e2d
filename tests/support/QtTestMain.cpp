// Test main for tests that need Qt's event loop: a QApplication on the
// platform the environment names (offscreen under ctest), then GoogleTest.
// The process works in a TestEnv of its own from the start, so that what Qt
// makes before any test runs (its runtime folder) goes with it; each test's
// own TestEnv lies inside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "tests/support/TestEnv.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testsupport::TestEnv process;
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
