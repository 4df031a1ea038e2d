#include "platform/StringList.h"

#include "platform/Codec.h"
#include "platform/FileIo.h"

namespace platform {

void TStringList::Insert(int index, std::string line) {
  if (index < 0 || index > Count()) return;
  lines_.insert(lines_.begin() + index, std::move(line));
  ++changes_;
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  lines_.erase(lines_.begin() + index);
  ++changes_;
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  lines_.clear();
  ++changes_;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines_.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines_.emplace_back(text.substr(start));
}

int TStringList::LoadFromFile(const std::string& path) {
  std::string bytes;
  const int err = ReadFileWhole(path, bytes);
  if (err == 0) SetText(FromCp1251(bytes));
  return err;
}

int TStringList::SaveToFile(const std::string& path) const { return WriteFileWhole(path, ToCp1251(Text())); }

}  // namespace platform
