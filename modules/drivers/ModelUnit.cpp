#include "modules/drivers/ModelUnit.h"

#include "modules/link/CfgFile.h"
#include "modules/link/tp9171.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"
#include "platform/StationFiles.h"

namespace {

constexpr int32_t kApplicationLink = 23;
// The addresses a module can have on its line.
constexpr int32_t kFirstAddress = 1;
constexpr int32_t kLastAddress = 14;
constexpr size_t kDataPrefixWidth = 10;

}  // namespace

bool ReadLineHead(TCfgFile& f, bool linkColumn, TCfgLineHead& head) {
  const std::string word = ReadCfgWord(f);
  if (word.empty()) return false;
  head = TCfgLineHead{};
  head.Line = f.LineNo();
  // The fields are separated by blanks; tabs would run the whole line into
  // the model word and leave its numbers to the lines after it.
  if (word.find('\t') != std::string::npos) {
    f.LineFault(head.Line, std::string("поля разделены табуляцией, ожидаются пробелы: модель, Номер, COM") +
                               (linkColumn ? ", Link" : "") + ", Адрес и далее");
    return false;
  }
  head.Number = f.ReadInt();
  head.Com = f.ReadInt();
  head.Link = linkColumn ? f.ReadInt() : kApplicationLink;
  head.Address = f.ReadInt();
  if (f.Failed()) return false;
  if (head.Address < kFirstAddress || head.Address > kLastAddress) {
    f.LineFault(head.Line, "Не верный адрес модуля " + std::to_string(head.Address) + " (допустимы " +
                               std::to_string(kFirstAddress) + ".." + std::to_string(kLastAddress) + ")");
    return false;
  }
  return true;
}

void ApplyAddressingRule(TCfgLineHead& head, int32_t& channel) {
  using tp9171::TMedium;
  TMedium medium = TMedium::Com;
  if (head.Com >= 21 && head.Com <= 36) {
    head.Link = (head.Com - 21) % 4 + 1;
    head.Com = (head.Com - 21) / 4 + 1;
    medium = TMedium::Line;
  }
  head.Board = 1;
  if (head.Com >= 5 && head.Com <= 20) {
    head.Board = (head.Com - 1) / 4;
    channel = (head.Com - 1) % 4 + 1;
    medium = TMedium::Board;
  }
  // The module belongs only to a link of the kind and number its COM value
  // names. Without one it stays unlinked rather than borrow whatever link
  // holds that position, where another device could answer in its name.
  const int32_t position = tp9171::LinkPosition(medium, medium == TMedium::Board ? head.Board : head.Com);
  if (position != 0) head.Board = position;
  head.NoLink = position == 0;
  head.Channel = channel;
}

void PlaceModule(TtpRxxx& m, const TCfgLineHead& head) {
  m.SetCom(head.Com);
  m.SetLink(head.Link);
  m.SetEnabled(true);
  m.SetChannel(head.Channel);
  m.SetAddress(head.Address);
  m.SetBoard(head.Board);
  m.SetNoLink(head.NoLink);
}

std::string AnswerErrorLine(const char* code, int32_t number, int32_t status) {
  std::string line = LineStart(code, " ", number);
  line += status == stFailed ? " Err 5" : " Err 4";
  return line;
}

std::string DataPrefix(const char* code, int32_t number) {
  std::string prefix = " ";
  prefix += code;
  if (prefix.size() < kDataPrefixWidth) prefix.append(kDataPrefixWidth - prefix.size(), ' ');
  prefix += std::to_string(number);
  return prefix;
}

bool WriteDataFile(const char* code, const char* header, const std::vector<std::string>& lines) {
  std::string text = "\r\n";
  if (header != nullptr) text += std::string(header) + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  const std::string name = platform::FillName(platform::StationFile(platform::TFileHome::Root, "tp*.dat"), code);
  return platform::WriteFileWhole(platform::MapPath(name), platform::ToCp1251(text)) == 0;
}
