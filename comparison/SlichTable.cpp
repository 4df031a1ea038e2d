/*
 * Keeps the comparison results in a fixed array of 60 columns of 16 strings each, with a bounded
 * deque of deleted columns for undo. Deleting shifts columns left and keeps the deleted column
 * with its number in row 0. Undo reads that number back to choose where to reinsert the column.
 * Sort, SaveLines and LoadLines work only on rows 1 to 15. Renumber rewrites row 0 after every
 * reordering, so the column numbers match their positions.
 */
#include "comparison/SlichTable.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace {

constexpr const char* kRowLabels[TSlichTable::kRows] = {
    "Параметр",   "Линия",       "Вязк.,сСт",  "D20,кг/м3", "Tконт.,°C", "Tраб.,°C",
    "Pконт.,МПа", "Pраб.,МПа",   "Fконт.,Гц",  "Fраб.,Гц",  "Qконт.,м3", "Qраб.,м3",
    "Кконт.",     "Краб.св.",    "Краб.фкт.",  "Откл.,%",
};

// A column's sort key: its rows 1 to 15 each followed by two blanks, cut to
// 255 characters, upper-cased, as Windows-1251 bytes.
std::string SortKey(const TSlichTable::Column& column) {
  std::string key;
  // The two blanks keep neighbouring cells from running together in the comparison.
  for (int row = 1; row < TSlichTable::kRows; ++row) key += column[static_cast<std::size_t>(row)] + "  ";
  key = platform::ToCp1251(platform::UpperCase(key));
  // Only the first 255 bytes decide the order; columns that agree that far keep their order
  // through the stable sort.
  if (key.size() > 255) key.resize(255);
  return key;
}

int IndexOfLine(const platform::TStringList& lines, const std::string& line) {
  for (int i = 0; i < lines.Count(); ++i)
    if (platform::SameText(lines[i], line)) return i;
  return -1;
}

std::string FormatStamp(TDateTime t) { return platform::FormatDateTime("dd.mm.yyyy hh:nn:ss", t); }

}  // namespace

void TSlichTable::InitTable() {
  for (int row = 0; row < kRows; ++row) Col(0)[Index(row)] = kRowLabels[row];
  Renumber();
}

void TSlichTable::Renumber() {
  for (int c = 1; c < kCols; ++c) Col(c)[0] = std::to_string(c);
}

bool TSlichTable::HoldsResult(int c) const {
  const Column& column = cells_[Index(c)];
  // Row 0 holds the column number, so it does not count.
  return std::any_of(column.begin() + 1, column.end(), [](const std::string& s) { return !s.empty(); });
}

int TSlichTable::FirstEmptyColumn() const {
  for (int c = 1; c < kCols; ++c)
    if (!HoldsResult(c)) return c;
  return 0;
}

int TSlichTable::LastResultColumn() const {
  for (int c = kLastCol; c >= 1; --c)
    if (HoldsResult(c)) return c;
  return 0;
}

void TSlichTable::ClearResult(int c) { std::fill(Col(c).begin() + 1, Col(c).end(), std::string()); }

void TSlichTable::PutResult(int c, const Result& rows) { std::copy(rows.begin(), rows.end(), Col(c).begin() + 1); }

void TSlichTable::DeleteColumn(int c) {
  if (c < 1 || c > kLastCol) return;
  // The saved column still carries its number in row 0, which Undo uses as its place.
  undo_.push_back(Col(c));
  if (undo_.size() > kUndoDepth) undo_.pop_front();
  for (int k = c; k < kLastCol; ++k) Col(k) = Col(k + 1);
  // The last column was already copied one to the left, so it is emptied rather than left doubled.
  ClearResult(kLastCol);
  Renumber();
}

TSlichTable::UndoResult TSlichTable::Undo() {
  if (undo_.empty()) return UndoResult::Nothing;
  // Refused before anything moves, so the undo entry stays for a later try.
  if (HoldsResult(kLastCol)) return UndoResult::TableFull;
  const Column column = std::move(undo_.back());
  undo_.pop_back();
  // A number that is no integer reads as 1, and one out of range is clamped to 1 to 59. For
  // example, a column deleted from 7 returns to 7.
  const int n = std::clamp(platform::ParseInt(column[0]).value_or(1), 1, kLastCol);
  // Shifts from the right end so no column is overwritten before it is copied. The last column,
  // empty by the check above, is dropped.
  for (int k = kLastCol; k > n; --k) Col(k) = Col(k - 1);
  Col(n) = column;
  Renumber();
  return UndoResult::Done;
}

void TSlichTable::Sort() {
  std::vector<std::pair<std::string, Column>> filled;
  for (int c = 1; c < kCols; ++c)
    if (HoldsResult(c)) filled.emplace_back(SortKey(Col(c)), Col(c));
  std::stable_sort(filled.begin(), filled.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int c = 1; c < kCols; ++c) {
    // Column c takes sorted result c-1. With three results, columns 1 to 3 get them and 4 to 59
    // are emptied, so gaps close up.
    const std::size_t i = Index(c - 1);
    if (i < filled.size()) std::copy(filled[i].second.begin() + 1, filled[i].second.end(), Col(c).begin() + 1);
    else ClearResult(c);
  }
}

int TSlichTable::SavedColumns() const {
  // Stops at the first empty right neighbour: results in 1, 2 and 5 give 2.
  for (int c = 1; c < kLastCol; ++c)
    if (!HoldsResult(c + 1)) return c;
  return kLastCol;
}

platform::TStringList TSlichTable::SaveLines(const std::string& Station, TDateTime StartTime,
                                             TDateTime EndTime) const {
  const int n = SavedColumns();
  platform::TStringList lines;
  lines.Add("SlichTable:");
  lines.Add(Station);
  lines.Add(FormatStamp(StartTime));
  lines.Add(FormatStamp(EndTime));
  lines.Add(std::to_string(n));
  for (int c = 1; c <= n; ++c) {
    lines.Add("SlichTable_Col" + std::to_string(c) + ":");
    for (int row = 1; row < kRows; ++row) lines.Add(Cell(c, row));
    lines.Add("EndSlichTable_Col" + std::to_string(c));
  }
  lines.Add("EndSlichTable");
  return lines;
}

std::optional<int> TSlichTable::LoadLines(const platform::TStringList& Lines) {
  for (int c = 1; c < kCols; ++c) ClearResult(c);
  const int n = Lines.Count() > 4 ? platform::ParseInt(Lines[4]).value_or(0) : 0;
  if (n < 1 || n > kLastCol) return std::nullopt;
  for (int c = 1; c <= n; ++c) {
    const int begin = IndexOfLine(Lines, "SlichTable_Col" + std::to_string(c) + ":");
    const int end = IndexOfLine(Lines, "EndSlichTable_Col" + std::to_string(c));
    // A column whose begin or end line is missing stays empty but still counts in the returned N.
    if (begin < 0 || end < 0) continue;
    // Reads at most 15 rows and stops at the end line; a shorter block leaves the remaining rows
    // empty.
    for (int i = begin + 1, row = 1; i < end && row < kRows; ++i, ++row) Col(c)[Index(row)] = Lines[i];
  }
  return n;
}
