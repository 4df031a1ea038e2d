// The counter dividers the engine sets (its K-factors): kept in the module's
// line of tpRk2h.cfg, so that the next opening loads them, and, with the key
// FLASHRK2H=1, written into the module's FLASH through the service channel
// once the data cycle's mapping is done; the channel is closed again.
#include <QMetaObject>
#include <algorithm>

#include "exchange/FelLam.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/StationFiles.h"

namespace {

constexpr const char* kRk2hFile = platform::StationFile(platform::TFileHome::ModuleLine, "tpRk2h.cfg");
constexpr const char* kBoardFile = platform::StationFile(platform::TFileHome::ModuleLine, "tp9171.cfg");
constexpr int32_t kDefaultPort = 0x300;
// The service channel's settings for the divider write.
constexpr int32_t kServiceResonator = 10794000;
constexpr int32_t kServiceBaud = 9600;
// Words of a tpRk2h.cfg line: COM (the service line), Адрес, Делит.1.
constexpr int kLineWord = 3;
constexpr int kAddressWord = 5;
constexpr int kDivider1Word = 11;

bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Where word k (1-based) of a line lies, words separated by blanks and
// control characters; npos past the last word.
struct TSpan {
  size_t Pos = std::string::npos;
  size_t Len = 0;
};
TSpan WordSpan(std::string_view line, int k) {
  size_t pos = 0;
  for (int i = 1;; ++i) {
    while (pos < line.size() && Blank(line[pos])) ++pos;
    if (pos == line.size()) return {};
    size_t end = pos;
    while (end < line.size() && !Blank(line[end])) ++end;
    if (i == k) return {pos, end - pos};
    pos = end;
  }
}

std::string WordOf(std::string_view line, int k) {
  const TSpan s = WordSpan(line, k);
  return s.Pos == std::string::npos ? std::string() : std::string(line.substr(s.Pos, s.Len));
}

bool IsComment(std::string_view line) {
  const TSpan first = WordSpan(line, 1);
  return first.Pos != std::string::npos && line[first.Pos] == ';';
}

std::string WithPoint(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

// The I/O port of the link boards: the first word of the last data line of
// tp9171.cfg.
int32_t BoardPort(const std::string& pathCfg) {
  std::string bytes;
  if (platform::ReadFileWhole(platform::MapPath(pathCfg + kBoardFile), bytes) != 0) return kDefaultPort;
  std::string last;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line = std::string_view(bytes).substr(start, end - start);
    if (!IsComment(line) && WordSpan(line, 1).Pos != std::string::npos) last = WordOf(line, 1);
    start = end + 1;
  }
  const std::optional<int32_t> port = platform::ParseInt(last);
  return port && *port != 0 ? *port : kDefaultPort;
}

}  // namespace

std::optional<std::string> TFelLam::EditRk2hCfg(int32_t Number, int32_t Channel, const std::string& Value) {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  const std::string path = platform::MapPath(PathCfg() + kRk2hFile);
  std::string bytes;
  if (!platform::FileExists(path) || platform::ReadFileWhole(path, bytes) != 0) return std::nullopt;
  DividerPending = 2;
  // A value that is not a number would break the line's columns.
  const std::string value = WithPoint(Value);
  if (value.empty() || !platform::ParseReal(value, '.')) return std::nullopt;

  const std::string number = std::to_string(Number);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    start = end + 1;
    // The loader skips comment lines: so does the edit.
    if (IsComment(line) || !platform::SameText(WordOf(line, 2), number)) continue;
    const TSpan divider = WordSpan(line, kDivider1Word + Channel - 1);
    if (divider.Pos == std::string::npos) return std::nullopt;
    std::string edited = line;
    edited.replace(divider.Pos, divider.Len, value);
    OldRk2hLines.Add(platform::FromCp1251(line));
    NewRk2hLines.Add(platform::FromCp1251(edited));
    bytes.replace(end - line.size(), line.size(), edited);
    platform::WriteFileWhole(path, bytes);
    const std::string other = WordOf(edited, Channel == 1 ? kDivider1Word + 1 : kDivider1Word);
    if (other.empty()) return std::nullopt;
    return other;
  }
  return std::nullopt;
}

void TFelLam::WriteDividers() {
  if (!NewRk2hLines.Empty() && FlashRk2hMode == 1 && DividerPending == 2 && DividerService.OpenCnl &&
      DividerService.SetDivider) {
    // The write waits for the worker, whose handlers wait for this lock.
    QMetaObject::invokeMethod(
        this, [this, newLines = NewRk2hLines, oldLines = OldRk2hLines] { WriteDividersToFlash(newLines, oldLines); },
        Qt::QueuedConnection);
  }
  NewRk2hLines.Clear();
  OldRk2hLines.Clear();
}

void TFelLam::WriteDividersToFlash(const platform::TStringList& NewLines, const platform::TStringList& OldLines) {
  if (ShuttingDown || !OpenPribor()) return;
  const bool paused = Pauze();
  SetPauze(true);
  SuspendWorker();
  const int32_t port = BoardPort(PathCfg());
  for (int i = 0; i < NewLines.Count(); ++i) {
    const std::string& now = NewLines[i];
    const std::string before = i < OldLines.Count() ? OldLines[i] : std::string();
    const std::optional<int32_t> line = platform::ParseInt(WordOf(now, kLineWord));
    const std::optional<int32_t> address = platform::ParseInt(WordOf(now, kAddressWord));
    if (!line || !address) continue;
    if (!DividerService.OpenCnl(port, kServiceResonator, kServiceBaud, *line, *address)) continue;
    for (int d = 1; d <= 2; ++d) {
      const std::string word = WordOf(now, kDivider1Word + d - 1);
      if (word == WordOf(before, kDivider1Word + d - 1)) continue;
      if (const std::optional<double> v = platform::ParseReal(WithPoint(word), '.')) DividerService.SetDivider(d, *v);
    }
  }
  // A channel left open on a polling link would be used beside the worker.
  if (DividerService.CloseCnl) DividerService.CloseCnl();
  ResumeWorker();
  SetPauze(paused);
  DividerPending = 0;
}
