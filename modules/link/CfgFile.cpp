#include "modules/link/CfgFile.h"

#include <cerrno>

#include "modules/link/tpUtils.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

namespace {

constexpr char kCtrlZ = 26;
constexpr int kWordMax = 80;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool TCfgFile::Open(const std::string& fileName) {
  name_ = CfgPath + fileName;
  data_.clear();
  pos_ = 0;
  failed_ = false;
  const int err = platform::ReadFileWhole(platform::MapPath(name_), data_, kMaxBytes);
  if (err == EFBIG) {
    data_.clear();
    ConfigFault(name_ + ": файл больше " + std::to_string(kMaxBytes >> 20) + " МБ, не прочитан");
  }
  return err == 0;
}

bool TCfgFile::Eof() const { return pos_ >= data_.size() || data_[pos_] == kCtrlZ; }

bool TCfgFile::Eoln() const { return Eof() || IsLineEnd(data_[pos_]); }

void TCfgFile::Readln() {
  while (!Eoln()) ++pos_;
  if (Eof()) return;
  if (data_[pos_++] == '\r' && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
}

int TCfgFile::LineNo() const {
  int line = 1;
  for (size_t i = 0; i < pos_ && i < data_.size(); ++i)
    if (data_[i] == '\n' || (data_[i] == '\r' && (i + 1 >= data_.size() || data_[i + 1] != '\n'))) ++line;
  return line;
}

std::string TCfgFile::NextField() {
  while (!Eof() && static_cast<unsigned char>(data_[pos_]) <= ' ') ++pos_;
  const size_t start = pos_;
  while (!Eof() && static_cast<unsigned char>(data_[pos_]) > ' ') ++pos_;
  return data_.substr(start, pos_ - start);
}

void TCfgFile::Fault(const std::string& word) { LineFault(LineNo(), "не число \"" + word + "\""); }

void TCfgFile::LineFault(int line, const std::string& reason) {
  failed_ = true;
  pos_ = data_.size();
  ConfigFault(name_ + ", строка " + std::to_string(line) + ": " + reason);
}

int32_t TCfgFile::WordToInt(const std::string& word) {
  if (auto v = platform::ParseInt(word)) return *v;
  Fault(word);
  return 0;
}

int32_t TCfgFile::ReadInt() {
  const std::string field = NextField();
  return field.empty() ? 0 : WordToInt(platform::FromCp1251(field));
}

double TCfgFile::ReadReal() {
  const std::string field = NextField();
  if (field.empty()) return 0;
  if (auto v = platform::ParseReal(field, '.')) return *v;
  Fault(platform::FromCp1251(field));
  return 0;
}

void SkipEmptyLines(TCfgFile& f) {
  while (!f.Eof()) {
    while (f.Peek() == ' ' || f.Peek() == '\t') f.Next();
    if (!f.Eoln() || f.Eof()) return;
    f.Readln();
  }
}

std::string ReadCfgWord(TCfgFile& f) {
  int blanks = 0;
  for (;;) {
    if (f.Eof()) return "";
    SkipEmptyLines(f);
    blanks = 0;
    while (blanks < kWordMax && f.Peek() == ' ') {
      f.Next();
      ++blanks;
    }
    if (f.Eof()) return "";
    if (f.Peek() != ';') break;
    f.Readln();
  }
  std::string word;
  while (!f.Eoln() && f.Peek() != ' ' && static_cast<int>(word.size()) + blanks < kWordMax) {
    word += f.Peek();
    f.Next();
  }
  if (f.Peek() == ' ') f.Next();
  return platform::FromCp1251(word);
}
