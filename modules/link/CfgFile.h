#pragma once
// A configuration text file of the module line, read the way its loaders
// expect: words with ReadCfgWord, numbers as a stream that crosses line ends,
// the rest of a line skipped with Readln. A Ctrl-Z (26) ends the file. The
// bytes are Windows-1251; words come back as UTF-8.
//
// A field that must be a number and is not one is a configuration fault
// (ConfigFault with the file, the line and the field): the program ends with
// exit code 1. Should the fault handler return, the file reads as ended and
// Failed() tells the loader not to trust what it read.
#include <cstddef>
#include <cstdint>
#include <string>

class TCfgFile {
 public:
  // No configuration file of a station comes near this size; a larger one
  // is not read (a file filled by mistake would hold the opening for seconds).
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

  // Opens CfgPath + fileName; false when it is missing or cannot be read. A
  // file larger than kMaxBytes is a configuration fault of the file.
  bool Open(const std::string& fileName);

  bool Eof() const;
  // At the end of a line (CR or LF) or of the file.
  bool Eoln() const;
  // The next byte without taking it; 0 at the end.
  char Peek() const { return Eof() ? '\0' : data_[pos_]; }
  void Next() { ++pos_; }
  // Skips the rest of the line and its line end.
  void Readln();

  // The next number after blanks and line ends: decimal, or hexadecimal with
  // "$"; 0 at the end of the file.
  int32_t ReadInt();
  // The next real with "." as decimal point; 0 at the end of the file.
  double ReadReal();
  // A word already read (ReadCfgWord) as a number like ReadInt.
  int32_t WordToInt(const std::string& word);

  bool Failed() const { return failed_; }
  // A configuration fault of `line` (1-based) for `reason`: reported with the
  // file and the line, and the file then reads as ended.
  void LineFault(int line, const std::string& reason);
  const std::string& Name() const { return name_; }
  // 1-based line of the read position.
  int LineNo() const;

 private:
  std::string NextField();
  void Fault(const std::string& word);

  std::string name_;
  std::string data_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// The next configuration word: empty lines and ";" comment lines skipped, at
// most 80 characters for the skipped blanks and the word together, the
// position left just after the word (or the blank that ends it). Empty at
// the end of the file, at a Ctrl-Z, or at a ";" that ends the file.
std::string ReadCfgWord(TCfgFile& f);

// Goes past empty and blank lines and past the blanks and tabs in front of
// the next character of the line that holds something.
void SkipEmptyLines(TCfgFile& f);
