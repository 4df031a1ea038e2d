// tpSistem.cfg: reading and writing its text, and the parse that builds the
// records of the declared modules and reads the keys.
#include "exchange/SistemCfg.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "exchange/FelLam.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/StationFiles.h"

namespace sistem {

namespace {

bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view Word(std::string_view text, int k) {
  if (k < 1 || text.empty() || text.front() == ';') return {};
  size_t pos = 0;
  for (int i = 1;; ++i) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos == text.size()) return {};
    const size_t end = std::min(text.find(' ', pos), text.size());
    if (i == k) return Trim(text.substr(pos, end - pos));
    pos = end;
  }
}

std::string ErrorWords(std::string_view answer) {
  std::string words(Word(answer, 3));
  const std::string_view fourth = Word(answer, 4);
  if (!fourth.empty()) {
    words += ' ';
    words += fourth;
  }
  return words;
}

bool HasName(std::string_view line) { return line.find('=') != std::string_view::npos; }

std::string_view NameOf(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

std::string_view ValueOf(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool ascii = true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (static_cast<unsigned char>(a[i]) >= 0x80 || static_cast<unsigned char>(b[i]) >= 0x80) ascii = false;
    else if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  // Cyrillic letters compare through the system's case table.
  return ascii || platform::SameText(a, b);
}

int IndexOfName(const platform::TStringList& lines, std::string_view name) {
  for (int i = 0; i < lines.Count(); ++i)
    if (HasName(lines[i]) && SameName(NameOf(lines[i]), name)) return i;
  return -1;
}

// Upper case keeps a name's length in bytes, so that equal keys are names of
// one length as SameName wants them.
void TNameIndex::Build(const platform::TStringList& lines) {
  first_.clear();
  for (int i = 0; i < lines.Count(); ++i)
    if (HasName(lines[i])) first_.try_emplace(platform::UpperCase(NameOf(lines[i])), i);
}

int TNameIndex::IndexOf(std::string_view name) const {
  const auto found = first_.find(platform::UpperCase(name));
  return found == first_.end() ? -1 : found->second;
}

std::optional<int32_t> ModuleNumber(std::string_view head) {
  const std::optional<int32_t> n = platform::ParseInt(Word(head, 2));
  if (!n || *n < 1 || *n > kMaxSistemNumber) return std::nullopt;
  return n;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  return text;
}

std::optional<std::string> ScaleValue(double& x, std::string_view fields, TScaleGroup group, char sep) {
  int bounds = 0;
  std::string_view b[4];
  for (; bounds < 4; ++bounds) {
    b[bounds] = Word(fields, bounds + 3);
    if (b[bounds].empty() || b[bounds].front() == '@') break;
  }
  if (bounds < 2) return std::nullopt;
  const bool a = group == TScaleGroup::A;
  const auto bound = [&](int k, double unreadableA) {
    return platform::ParseReal(b[k], sep).value_or(a ? unreadableA : 0.0);
  };
  const double x1 = bound(0, 1), x2 = bound(1, 0);
  x = std::max(x, x1);
  const bool degenerate = a ? x2 == x1 : !(x2 > x1);
  const double f = degenerate ? 0.0 : (x - x1) / (x2 - x1);
  if (bounds < 4) return platform::FormatG12(f, sep);
  const double y1 = bound(2, 1), y2 = bound(3, 0);
  return platform::FormatG12(degenerate ? 0.0 : y1 + f * (y2 - y1), sep);
}

}  // namespace sistem

using namespace sistem;

namespace {

constexpr const char* kSistemFile = platform::StationFile(platform::TFileHome::ModuleLine, "tpSistem.cfg");
// Cold-junction temperature of a source until its module answers.
constexpr int32_t kDefaultColdJunction = 20;

// The value of the first line of that name, as an integer within [low, high].
std::optional<int32_t> KeyValue(const platform::TStringList& lines, std::string_view key, int32_t low, int32_t high) {
  const int i = IndexOfName(lines, key);
  if (i < 0) return std::nullopt;
  const std::optional<int32_t> v = platform::ParseInt(ValueOf(lines[i]));
  if (!v || *v < low || *v > high) return std::nullopt;
  return v;
}

bool StartsWithCount(std::string_view word) {
  static constexpr std::string_view kCount = "count";
  if (word.size() < kCount.size()) return false;
  for (size_t i = 0; i < kCount.size(); ++i)
    if ((word[i] | 0x20) != kCount[i]) return false;
  return true;
}

}  // namespace

// ---- Text files --------------------------------------------------------------------

int TFelLam::ReadTextFile(const std::string& FileName, platform::TStringList& Lines) {
  const std::string path = platform::MapPath(FileName);
  if (!platform::FileExists(path)) return ENOENT;
  // A file that cannot be read leaves the lines as they were, so nothing the
  // operator wrote is lost by a later save.
  std::string bytes;
  if (const int err = platform::ReadFileWhole(path, bytes, kMaxTextFileBytes); err != 0) return err;
  platform::TStringList read;
  read.SetText(platform::FromCp1251(bytes));
  Lines.Clear();
  for (const std::string& line : read.Lines()) {
    const std::string_view kept = TrimLeft(line);
    if (!kept.empty()) Lines.Add(std::string(kept));
  }
  return 0;
}

namespace {

// The lines as the file gets them: every line left-trimmed in place, the
// empty ones left out.
platform::TStringList TrimmedLines(platform::TStringList& Lines) {
  platform::TStringList kept;
  for (int i = 0; i < Lines.Count(); ++i) {
    Lines[i] = std::string(TrimLeft(Lines[i]));
    if (!Lines[i].empty()) kept.Add(Lines[i]);
  }
  return kept;
}

}  // namespace

int TFelLam::SaveTextFile(const std::string& FileName, platform::TStringList& Lines) {
  return TrimmedLines(Lines).SaveToFile(platform::MapPath(FileName));
}

void TFelLam::LoadSistemCfg() {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  const std::string name = PathCfg() + kSistemFile;
  if (const int err = ReadTextFile(name, CfgSistem); err == 0) {
    SistemStoredPath = platform::MapPath(name);
    SistemStoredLines = CfgSistem.Lines();
  } else if (err == EFBIG) {
    LogExchange("Файл больше допустимого, не прочитан: " + name);
  }
  ParseSistemCfg();
}

int TFelLam::SaveSistemCfg() {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  // Nothing to write back: an empty text maps nothing, as a missing file
  // does, and must not replace a file that could not be read.
  if (CfgSistem.Empty()) return 0;
  const std::string path = platform::MapPath(PathCfg() + kSistemFile);
  platform::TStringList kept = TrimmedLines(CfgSistem);
  // A file behind a link (a site's own, outside the station's folder) or
  // edited by hand keeps its form while the station changes nothing in it.
  if (path == SistemStoredPath && kept.Lines() == SistemStoredLines && platform::PathPresent(path)) return 0;
  const int err = kept.SaveToFile(path);
  if (err == 0) {
    SistemStoredPath = path;
    SistemStoredLines = kept.Lines();
  }
  return err;
}

// ---- The parse ----------------------------------------------------------------------

void TFelLam::ParseSistemCfg() {
  std::lock_guard<std::recursive_mutex> lock(Lock);
  Rk2h = {};
  Rs2a = {};
  Rw9h = {};
  Rw4a = {};
  Rz2c.clear();
  Rw9n.clear();
  Rw4j.clear();
  Rk2hCount = 0;
  Rs2aCount = 0;
  // The sources come back with their initial values, as at a start: an entry
  // of a source no longer declared would keep feeding its last value.
  ColdJunctions.Clear();
  if (CfgSistem.Empty()) return;

  if (const auto v = KeyValue(CfgSistem, "MINTIME", kMinPollMs + 1, INT32_MAX)) SetMinTime(*v);
  if (const auto v = KeyValue(CfgSistem, "FLAGRK2A", 0, 2)) PriemMode = *v;
  if (const auto v = KeyValue(CfgSistem, "FLASHRK2H", 0, 2)) FlashRk2hMode = *v;
  if (const auto v = KeyValue(CfgSistem, "FLAGRW9H", 0, 1)) FlagRw9h = *v;

  const std::vector<std::string>& lines = CfgSistem.Lines();
  const TNameIndex names(CfgSistem);
  // The value of the first line of that name; empty when none.
  const auto valueOf = [&](std::string_view name) {
    const int found = names.IndexOf(name);
    return found < 0 ? std::string_view() : ValueOf(lines[static_cast<size_t>(found)]);
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view model = Word(lines[i], 1);
    const std::optional<int32_t> number = ModuleNumber(lines[i]);
    if (model.empty() || !number) continue;
    const auto n = static_cast<size_t>(*number);
    if (model == "Rk2h") {
      if (Rk2h[n]) continue;
      Rk2h[n].emplace().Restore = PriemMode == 1 || PriemMode == 2;
      ++Rk2hCount;
    } else if (model == "Rs2a") {
      if (Rs2a[n]) continue;
      Rs2a[n].emplace();
      ++Rs2aCount;
    } else if (model == "Rw9h") {
      if (!Rw9h[n]) Rw9h[n].emplace();
    } else if (model == "Rw4a") {
      if (!Rw4a[n]) Rw4a[n].emplace();
    } else if (model == "Rz2c") {
      TRz2c& r = Rz2c.emplace_back();
      r.Number = static_cast<uint8_t>(n);
      for (size_t j = i + 1; j < lines.size() && !IsClose(lines[j]); ++j) {
        const std::string_view word = Word(lines[j], 1);
        if (word.empty()) continue;
        if (StartsWithCount(word)) {
          // The first line of the file with that name gives the value.
          const std::string_view value = valueOf(NameOf(lines[j]));
          r.Every = platform::ParseInt(value).value_or(0);
        } else {
          r.Names.emplace_back(word);
        }
      }
    } else if (model == "Rw9n") {
      Rw9n.emplace_back().Number = static_cast<uint8_t>(n);
    } else if (model == "Rw4j") {
      Rw4j.emplace_back().Number = static_cast<uint8_t>(n);
    } else if (model == "Rp3a" || model == "Rp3h") {
      // The first channel-7 T0 line whose source names a line of the file
      // declares that source.
      for (size_t j = i + 1; j < lines.size() && !IsClose(lines[j]); ++j) {
        if (IsComment(lines[j]) || NameOf(lines[j]).empty()) continue;
        const std::string_view fields = valueOf(NameOf(lines[j]));
        const std::string_view source = Word(fields, 3);
        if (Word(fields, 1) != "7" || Word(fields, 2) != "T0" || source.empty() || names.IndexOf(source) < 0) continue;
        if (IndexOfName(ColdJunctions, source) < 0) {
          const int32_t t = platform::ParseInt(Word(fields, 4)).value_or(kDefaultColdJunction);
          ColdJunctions.Add(std::string(source) + "=" + std::to_string(t));
        }
        break;
      }
    }
  }
}
