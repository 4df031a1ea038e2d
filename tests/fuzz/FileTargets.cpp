// Files from outside the station's own stores: the WAV files of the alarm
// sounds, and Zelbo's result tables (".tbl") with the blocks of constants
// and data that the station hands it.
#include <cmath>
#include <sstream>
#include <string>

#include "comparison/SlichMeasure.h"
#include "comparison/SlichTable.h"
#include "engine/WordHelpers.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "station/Wave.h"
#include "tests/fuzz/Targets.h"

namespace fuzz {
namespace {

// A sound read is a duration of its samples, all of them in the stream.
void CheckSound(const TWave& wave, std::size_t size) {
  Check(wave.Duration >= 0, "a sound lasts a negative time");
  Check(wave.DataSize() >= 0 && static_cast<uint64_t>(wave.DataSize()) <= size, "a sound has more samples than its file");
}

// The text of a command after its word, as the automation object takes it.
platform::TStringList Block(const std::string& command, const std::string& cp1251) {
  platform::TStringList list;
  list.SetText(ExtractFields(command + " " + platform::FromCp1251(cp1251), 2, 1));
  return list;
}

// A cell that reads as one of the file's column lines: the file format has
// no escape for it, so a table holding one cannot read back as it was.
bool HoldsMarker(const TSlichTable& table) {
  for (int c = 1; c < TSlichTable::kCols; ++c)
    for (int r = 1; r < TSlichTable::kRows; ++r)
      if (platform::UpperCase(table.Cell(c, r)).find("SLICHTABLE") != std::string::npos) return true;
  return false;
}

}  // namespace

int Wave(const uint8_t* data, std::size_t size) {
  Sandbox();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // From a stream (which may stand past its start), and from a file as the
  // alarm sounds read it; both give the same sound.
  TWave fromStream;
  bool streamRead = false;
  try {
    std::istringstream in(bytes);
    fromStream.LoadFromStream(in);
    streamRead = true;
    CheckSound(fromStream, size);
  } catch (const EWaveStreamError&) {
    Check(fromStream.Duration == 0 && fromStream.DataSize() == 0, "a refused sound keeps a duration");
  }
  const std::string path = Sandbox() + "/sound.wav";
  platform::WriteFileWhole(path, bytes);
  TWave fromFile;
  try {
    fromFile.LoadFromFile(path);
    CheckSound(fromFile, size);
    Check(streamRead && fromFile.Duration == fromStream.Duration, "a file and its stream give other sounds");
  } catch (const EWaveStreamError&) {
    Check(!streamRead, "a file is refused whose stream is read");
  }
  // The chunk walker on its own, behind a prefix the reader must not see.
  std::istringstream shifted("pad" + bytes);
  shifted.seekg(3);
  TWaveStream chunks(shifted);
  try {
    chunks.Open();
    Check(chunks.Format().size() <= size, "a format block larger than its stream");
    if (chunks.DataComplete()) Check(static_cast<uint64_t>(chunks.DataSize()) <= size, "complete samples past the stream");
    chunks.Open();
    Check(false, "a stream opened twice");
  } catch (const EWaveStreamError&) {
  }
  return 0;
}

// The .tbl file (read from a file, as Zelbo opens one), then the blocks of
// constants and data (NUL-separated) that measure into the table; the table
// saved and read back holds the same cells in the columns it saves.
int Tables(const uint8_t* data, std::size_t size) {
  Sandbox();
  const std::vector<std::string> parts = Parts(data, size, 4);
  const std::string path = Sandbox() + "/Slich.tbl";
  platform::WriteFileWhole(path, parts[0]);
  platform::TStringList lines;
  TSlichTable table;
  if (lines.LoadFromFile(path) == 0) {
    const std::optional<int> last = table.LoadLines(lines);
    Check(!last || (*last >= 1 && *last <= TSlichTable::kLastCol), "a column count outside the table");
  }
  const std::optional<TSlichCst> cst = ReadCstBlock(Block("SetCstForSlich", parts[1]));
  TSlichMeasure measure;
  measure.Start();
  const int polls = parts[3].empty() ? 1 : static_cast<uint8_t>(parts[3][0]) % 4;
  for (int poll = 0; poll < 4 && measure.ReadDataBlock(Block("SetDataForSlich", parts[2])); ++poll) {
    if (!measure.AddPoll(polls)) continue;
    const auto column = measure.ResultColumn(cst && cst->Lines ? *cst->Lines : 1, (poll & 1) != 0 ? '.' : ',');
    for (const std::string& row : column) CheckNoInfNan(row, "a result row");
    TSlichTable::Result result;
    std::copy(column.begin(), column.end(), result.begin());
    const int col = table.FirstEmptyColumn();
    if (col != 0) table.PutResult(col, result);
    measure.Finish();
  }
  // What the operator does to the columns, then the save and the load.
  for (std::size_t i = 1; i < parts[3].size() && i < 16; ++i) {
    const uint8_t op = static_cast<uint8_t>(parts[3][i]);
    if (op < 0x80) table.DeleteColumn(op % TSlichTable::kLastCol + 1);
    else if (op < 0xC0) table.Undo();
    else table.Sort();
  }
  const platform::TStringList saved = table.SaveLines(cst ? cst->Station : "1", 46037.5, 46037.75);
  const std::string again = Sandbox() + "/Again.tbl";
  Check(saved.SaveToFile(again) == 0, "a table is not written");
  platform::TStringList reread;
  Check(reread.LoadFromFile(again) == 0, "a written table is not read");
  TSlichTable back;
  back.LoadLines(reread);
  if (HoldsMarker(table)) return 0;
  // The file holds the columns up to the first gap; those behind it are left
  // out, as the operator is told.
  const int kept = table.SavedColumns();
  for (int c = 1; c < TSlichTable::kCols; ++c) {
    if (c > kept) {
      Check(!back.HoldsResult(c), "a saved table reads back a column it left out");
      continue;
    }
    for (int r = 1; r < TSlichTable::kRows; ++r)
      if (table.HoldsResult(c)) Check(back.Cell(c, r) == table.Cell(c, r), "a saved table reads back other cells");
  }
  return 0;
}

}  // namespace fuzz
