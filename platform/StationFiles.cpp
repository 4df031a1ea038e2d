#include "platform/StationFiles.h"

#include <cstdlib>

#include "platform/Paths.h"

namespace platform {

std::string FillName(std::string_view pattern, std::string_view part) {
  const std::size_t from = pattern.find_first_of("#*");
  if (from == std::string_view::npos) return std::string(pattern);
  const std::size_t to = pattern[from] == '*' ? from + 1 : pattern.find_first_not_of('#', from);
  std::string name(pattern.substr(0, from));
  name.append(part);
  if (to != std::string_view::npos) name.append(pattern.substr(to));
  return name;
}

std::string HomeFolder(TFileHome home) {
  if (home == TFileHome::Root) return QenRoot();
  if (home != TFileHome::Session) return {};
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  return run != nullptr && *run == '/' ? std::string(run) : std::string("/tmp");
}

}  // namespace platform
