#pragma once
// A hermetic environment for one test: QEN_ROOT, XDG_DATA_HOME,
// XDG_RUNTIME_DIR and HOME point into a fresh temporary folder that is
// removed afterwards; the working folder is that folder too. The destructor
// gives the process back its former variables and working folder.
//
// Whatever a test leaves behind goes with its folder: a TestEnv made while
// another one is in force, in this process or in the process that started
// this one (a death test's child, which ends without destructors), makes its
// folder inside the other's, whose owner removes both.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class TestEnv {
 public:
  TestEnv();
  ~TestEnv();
  TestEnv(const TestEnv&) = delete;
  TestEnv& operator=(const TestEnv&) = delete;

  const std::string& dir() const { return dir_; }
  std::string root() const { return dir_ + "/root"; }
  std::string path(const std::string& relative) const { return dir_ + "/" + relative; }

  // Writes a file below dir() (creating folders) and reads one back.
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;

 private:
  std::string dir_;
  std::string oldCwd_;
  // The variables this environment set, with the values they had.
  std::vector<std::pair<std::string, std::optional<std::string>>> oldVars_;
};

}  // namespace testsupport
