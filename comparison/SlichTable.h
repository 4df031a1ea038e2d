#pragma once
// The table of comparison results: column 0 holds the row labels, row 0 the
// column numbers, and each of the columns 1 to 59 one result (rows 1 to 15).
// Columns are deleted with an undo list, sorted, and written to and read from
// result-table files (".tbl": Windows-1251 text, CR LF).
//
// A column holds a result when any of its rows 1 to 15 is filled. Every
// operation keeps each cell in its row, empty cells included, and never
// drops a column that holds a result.
#include <array>
#include <deque>
#include <optional>
#include <string>

#include "platform/DateTime.h"
#include "platform/StringList.h"

class TSlichTable {
 public:
  static constexpr int kCols = 60;
  static constexpr int kRows = 16;
  static constexpr int kLastCol = kCols - 1;
  static constexpr int kUndoDepth = 10;
  using Column = std::array<std::string, kRows>;
  using Result = std::array<std::string, kRows - 1>;  // rows 1 to 15

  TSlichTable() { InitTable(); }

  const std::string& Cell(int Col, int Row) const { return cells_[Index(Col)][Index(Row)]; }

  // The row labels into column 0 and the numbers 1 to 59 into row 0.
  void InitTable();

  bool HoldsResult(int Col) const;
  // The first column from 1 on that holds no result; 0 when all hold one.
  int FirstEmptyColumn() const;
  // The last column that holds a result; 0 when none does.
  int LastResultColumn() const;

  void PutResult(int Col, const Result& Rows);

  // "Удалить": column Col (1 to 59) goes into the undo list (the oldest of
  // more than ten entries is dropped); the columns right of it move one to
  // the left and the last one is emptied.
  void DeleteColumn(int Col);

  enum class UndoResult {
    Done,
    Nothing,   // the undo list is empty
    TableFull  // the last column holds a result, which moving right would lose
  };
  // "Отменить": the newest deleted column goes back to its place; the
  // columns from there on move one to the right.
  UndoResult Undo();
  int UndoCount() const { return static_cast<int>(undo_.size()); }

  // "Сортиров.": the columns that hold a result, ordered by their rows 1 to
  // 15 as text without regard to case ("10" before "2"), to columns 1, 2, ...
  void Sort();

  // The columns a file holds: 1 to N, N the first column whose right
  // neighbour holds no result (59 when every column holds one), so that a
  // column behind an empty one is not saved; 1 for a table without results.
  int SavedColumns() const;
  // The file's lines: header, station number, the series' start and end,
  // N, the columns 1 to N, the end line.
  platform::TStringList SaveLines(const std::string& Station, TDateTime StartTime, TDateTime EndTime) const;

  // Empties the results and reads the columns of a file's lines. The column
  // count N (the fifth line) is returned when it is 1 to 59; else nothing
  // more is read.
  std::optional<int> LoadLines(const platform::TStringList& Lines);

 private:
  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
  Column& Col(int c) { return cells_[Index(c)]; }
  void ClearResult(int Col);
  void Renumber();

  std::array<Column, kCols> cells_;
  std::deque<Column> undo_;  // oldest first
};
