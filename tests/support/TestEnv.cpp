/*
 * Each TestEnv makes a temporary folder, points QEN_ROOT, XDG_DATA_HOME, XDG_RUNTIME_DIR, HOME and
 * QEN_TEST_DIR into it, and moves the working folder there. It saves each variable's former value,
 * or the fact that it was unset, and the former working folder, and the destructor restores them
 * before it deletes the folder. QEN_TEST_DIR points at the folder itself, so a later TestEnv, or
 * one in a child process that inherits the variable, creates its folder inside this one.
 */
#include "tests/support/TestEnv.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// The folder of the TestEnv in force, for those made while it is.
constexpr const char* kEnclosing = "QEN_TEST_DIR";

std::string TempBase() {
  const char* enclosing = std::getenv(kEnclosing);
  std::error_code ec;
  // Once an enclosing folder has been removed it is no longer a directory, so new folders fall
  // back to TMPDIR or /tmp.
  if (enclosing != nullptr && std::filesystem::is_directory(enclosing, ec)) return enclosing;
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && *base != 0 ? base : "/tmp";
}

}  // namespace

TestEnv::TestEnv() {
  std::string tmpl = TempBase() + "/qen-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp fills in the Xs in place, which is why it needs a writable copy that ends in a null
  // byte.
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = buf.data();
  for (const char* sub : {"root", "data", "run", "home"}) std::filesystem::create_directories(dir_ + "/" + sub);
  // A runtime folder that others may read is refused (Qt then makes one of
  // its own in the temporary folder).
  std::filesystem::permissions(dir_ + "/run", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  const std::pair<const char*, std::string> vars[] = {
      {"QEN_ROOT", dir_ + "/root"}, {"XDG_DATA_HOME", dir_ + "/data"}, {"XDG_RUNTIME_DIR", dir_ + "/run"},
      {"HOME", dir_ + "/home"},     {kEnclosing, dir_},
  };
  for (const auto& [name, value] : vars) {
    const char* old = std::getenv(name);
    // An unset variable is stored as nullopt, so the destructor can unset it instead of setting it
    // to an empty value.
    oldVars_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  oldCwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
}

TestEnv::~TestEnv() {
  std::error_code ec;
  // The error_code overloads keep the destructor from throwing when the former folder is gone.
  std::filesystem::current_path(oldCwd_, ec);
  for (const auto& [name, old] : oldVars_) {
    if (old) ::setenv(name.c_str(), old->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  // This also removes the folder of any TestEnv created inside this one.
  std::filesystem::remove_all(dir_, ec);
}

void TestEnv::write(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path p = dir_ + "/" + relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string TestEnv::read(const std::string& relative) const {
  // If the file cannot be opened, nothing is copied and the result is empty.
  std::ifstream in(dir_ + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testsupport
