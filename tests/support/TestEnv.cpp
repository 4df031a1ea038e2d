#include "tests/support/TestEnv.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

TestEnv::TestEnv() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/qen-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = buf.data();
  for (const char* sub : {"root", "data", "run", "home"}) std::filesystem::create_directories(dir_ + "/" + sub);
  ::setenv("QEN_ROOT", (dir_ + "/root").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
  ::setenv("HOME", (dir_ + "/home").c_str(), 1);
  oldCwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
}

TestEnv::~TestEnv() {
  std::error_code ec;
  std::filesystem::current_path(oldCwd_, ec);
  std::filesystem::remove_all(dir_, ec);
}

void TestEnv::write(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path p = dir_ + "/" + relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string TestEnv::read(const std::string& relative) const {
  std::ifstream in(dir_ + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testsupport
