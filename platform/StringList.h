#pragma once
// A list of text lines with the joined-text form the system uses everywhere:
// every line followed by CR LF.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TStringList {
 public:
  TStringList() = default;
  TStringList(const TStringList& other) : lines_(other.lines_) {}
  TStringList(TStringList&& other) noexcept : lines_(std::move(other.lines_)) {}
  TStringList& operator=(const TStringList& other) {
    lines_ = other.lines_;
    ++changes_;
    return *this;
  }
  TStringList& operator=(TStringList&& other) noexcept {
    lines_ = std::move(other.lines_);
    ++changes_;
    return *this;
  }

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](int i) const { return lines_[static_cast<std::size_t>(i)]; }
  // A line that may be changed through the reference counts as changed.
  std::string& operator[](int i) {
    ++changes_;
    return lines_[static_cast<std::size_t>(i)];
  }
  const std::vector<std::string>& Lines() const { return lines_; }

  void Add(std::string line) {
    lines_.push_back(std::move(line));
    ++changes_;
  }
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear() {
    lines_.clear();
    ++changes_;
  }

  // Goes up with every change of the list (and with every access that could
  // change a line): a list whose count is the same has not changed since.
  uint64_t Changes() const { return changes_; }

  // Lines joined, each followed by CR LF.
  std::string Text() const;
  // Split at CR LF, LF or CR; a break at the very end adds no empty line.
  void SetText(std::string_view text);

  // Windows-1251 files with CR LF; results 0 or errno. Saving writes the file whole.
  int LoadFromFile(const std::string& path);
  int SaveToFile(const std::string& path) const;

 private:
  std::vector<std::string> lines_;
  uint64_t changes_ = 0;
};

}  // namespace platform
