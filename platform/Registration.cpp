#include "platform/Registration.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/FileIo.h"
#include "platform/Paths.h"

namespace platform {
namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != 0) return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

// Well-formed UTF-8 as the bus checks it: shortest forms only, no surrogates,
// nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int more;
    std::uint32_t cp, least;
    if (b < 0x80) { ++i; continue; }
    if ((b & 0xE0) == 0xC0) { more = 1; cp = b & 0x1F; least = 0x80; }
    else if ((b & 0xF0) == 0xE0) { more = 2; cp = b & 0x0F; least = 0x800; }
    else if ((b & 0xF8) == 0xF0) { more = 3; cp = b & 0x07; least = 0x10000; }
    else return false;
    if (s.size() - i <= static_cast<std::size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// The bus reads the Exec value with key-file escapes ("\\" is one
// backslash) and then splits it like a shell. So the path goes in single
// quotes (a quote inside becomes '\''), and then every backslash is doubled.
std::string ExecWord(std::string_view path) {
  std::string quoted = "'";
  for (const char c : path) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  quoted += '\'';
  std::string escaped;
  for (const char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string ActivationFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string base = data != nullptr && *data == '/' ? data : HomeFolder() + "/.local/share";
  return base + "/dbus-1/services";
}

std::string ActivationFilePath(std::string_view busName) {
  return ActivationFolder() + "/" + std::string(busName) + ".service";
}

std::string ActivationFileText(std::string_view busName, std::string_view programPath) {
  if (programPath.empty() || programPath.find_first_of("\r\n") != std::string_view::npos || !IsUtf8(programPath))
    return {};
  return "[D-BUS Service]\nName=" + std::string(busName) + "\nExec=" + ExecWord(programPath) + " /AUTOMATION\n";
}

int WriteActivationFile(std::string_view busName, std::string_view programPath) {
  const std::string text = ActivationFileText(busName, programPath);
  if (text.empty()) return EINVAL;
  // Every start registers: a file that already says so is left as it is,
  // rather than written and flushed to the disk again on the way to the
  // window.
  const std::string path = ActivationFilePath(busName);
  std::string held;
  if (ReadFileWhole(path, held, text.size() + 1) == 0 && held == text) return 0;
  if (!ForceDirectories(ActivationFolder())) return errno != 0 ? errno : EIO;
  return WriteFileWhole(path, text);
}

int RemoveActivationFile(std::string_view busName) {
  if (::unlink(ActivationFilePath(busName).c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

std::string OwnProgramPath() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace platform
