// The result table: deleting and restoring columns, sorting, and the lines
// of a result-table file.
#include "comparison/SlichTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace {

// A result whose every row names its column and row ("c3r5"); empty rows
// are given by number.
TSlichTable::Result Named(const std::string& name, std::vector<int> emptyRows = {}) {
  TSlichTable::Result rows;
  for (int r = 1; r <= 15; ++r) rows[static_cast<std::size_t>(r - 1)] = name + "r" + std::to_string(r);
  for (int r : emptyRows) rows[static_cast<std::size_t>(r - 1)].clear();
  return rows;
}

// Row r of every column from 1 to the last given, as the table holds them.
std::vector<std::string> Row(const TSlichTable& t, int r, int last) {
  std::vector<std::string> cells;
  for (int c = 1; c <= last; ++c) cells.push_back(t.Cell(c, r));
  return cells;
}

TSlichTable Filled(int columns) {
  TSlichTable t;
  for (int c = 1; c <= columns; ++c) t.PutResult(c, Named("c" + std::to_string(c)));
  return t;
}

TEST(SlichTable, LabelsAndNumbers) {
  const TSlichTable t;
  EXPECT_EQ(t.Cell(0, 0), "Параметр");
  EXPECT_EQ(t.Cell(0, 1), "Линия");
  EXPECT_EQ(t.Cell(0, 4), "Tконт.,°C");
  EXPECT_EQ(t.Cell(0, 15), "Откл.,%");
  EXPECT_EQ(t.Cell(1, 0), "1");
  EXPECT_EQ(t.Cell(59, 0), "59");
  EXPECT_EQ(t.FirstEmptyColumn(), 1);
  EXPECT_EQ(t.LastResultColumn(), 0);
}

TEST(SlichTable, DeletingAColumnAndUndoingIt) {
  TSlichTable t = Filled(5);
  t.DeleteColumn(3);
  EXPECT_EQ(Row(t, 1, 5), std::vector<std::string>({"c1r1", "c2r1", "c4r1", "c5r1", ""}));
  EXPECT_EQ(Row(t, 15, 5), std::vector<std::string>({"c1r15", "c2r15", "c4r15", "c5r15", ""}));
  EXPECT_EQ(Row(t, 0, 5), std::vector<std::string>({"1", "2", "3", "4", "5"}));
  EXPECT_EQ(t.FirstEmptyColumn(), 5);

  EXPECT_EQ(t.Undo(), TSlichTable::UndoResult::Done);
  EXPECT_EQ(Row(t, 1, 6), std::vector<std::string>({"c1r1", "c2r1", "c3r1", "c4r1", "c5r1", ""}));
  EXPECT_EQ(Row(t, 0, 6), std::vector<std::string>({"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(t.Undo(), TSlichTable::UndoResult::Nothing);

  // The last column: nothing moves, it is emptied.
  TSlichTable full = Filled(59);
  full.DeleteColumn(59);
  EXPECT_EQ(full.Cell(59, 1), "");
  EXPECT_EQ(full.Cell(58, 1), "c58r1");
  EXPECT_EQ(full.Undo(), TSlichTable::UndoResult::Done);
  EXPECT_EQ(full.Cell(59, 1), "c59r1");
}

TEST(SlichTable, UndoKeepsTheTenNewestDeletions) {
  TSlichTable t = Filled(12);
  for (int i = 0; i < 11; ++i) t.DeleteColumn(1);  // c1 .. c11 in turn
  EXPECT_EQ(t.UndoCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(t.Undo(), TSlichTable::UndoResult::Done);
  EXPECT_EQ(t.Undo(), TSlichTable::UndoResult::Nothing);
  // c1 is gone for good; c2 .. c12 are back in order.
  EXPECT_EQ(Row(t, 1, 12), std::vector<std::string>({"c2r1", "c3r1", "c4r1", "c5r1", "c6r1", "c7r1", "c8r1",
                                                      "c9r1", "c10r1", "c11r1", "c12r1", ""}));
}

TEST(SlichTable, UndoNeverPushesAResultOutOfTheTable) {
  TSlichTable t = Filled(59);
  t.DeleteColumn(10);
  t.PutResult(59, Named("new"));
  EXPECT_EQ(t.Undo(), TSlichTable::UndoResult::TableFull);
  EXPECT_EQ(t.UndoCount(), 1);
  EXPECT_EQ(t.Cell(59, 1), "newr1");
  t.DeleteColumn(1);
  EXPECT_EQ(t.Undo(), TSlichTable::UndoResult::Done);  // the newest deletion first
  EXPECT_EQ(t.Cell(1, 1), "c1r1");
}

TEST(SlichTable, UndoAndSortKeepEveryCellInItsRow) {
  TSlichTable t;
  t.PutResult(1, Named("b"));
  t.PutResult(2, Named("a", {2, 5, 15}));  // empty cells in rows 2, 5 and 15
  t.PutResult(3, Named("C", {1}));         // and one without its line number
  t.DeleteColumn(2);
  EXPECT_EQ(t.Undo(), TSlichTable::UndoResult::Done);
  for (int r = 1; r <= 15; ++r) EXPECT_EQ(t.Cell(2, r), Named("a", {2, 5, 15})[static_cast<std::size_t>(r - 1)]) << r;

  t.Sort();
  // Keys compare as text without regard to case: "" (row 1 of C) < "a" < "b".
  for (int r = 1; r <= 15; ++r) {
    EXPECT_EQ(t.Cell(1, r), Named("C", {1})[static_cast<std::size_t>(r - 1)]) << r;
    EXPECT_EQ(t.Cell(2, r), Named("a", {2, 5, 15})[static_cast<std::size_t>(r - 1)]) << r;
    EXPECT_EQ(t.Cell(3, r), Named("b")[static_cast<std::size_t>(r - 1)]) << r;
  }
  EXPECT_EQ(Row(t, 0, 3), std::vector<std::string>({"1", "2", "3"}));
}

TEST(SlichTable, SortOrdersAsTextWithoutRegardToCase) {
  TSlichTable t;
  const std::vector<std::string> lines = {"2", "10", "1", "Б", "a", "b", "A", "а"};  // Latin, then Cyrillic "а"
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TSlichTable::Result rows{};
    rows[0] = lines[i];
    rows[1] = std::to_string(i);  // keeps equal keys apart
    t.PutResult(static_cast<int>(i) + 1, rows);
  }
  // A gap: the column after it is sorted with the others.
  TSlichTable::Result late{};
  late[0] = "0";
  t.PutResult(12, late);
  t.Sort();
  EXPECT_EQ(Row(t, 1, 12), std::vector<std::string>({"0", "1", "10", "2", "a", "A", "b", "а", "Б", "", "", ""}));
  EXPECT_EQ(Row(t, 2, 12), std::vector<std::string>({"", "2", "1", "0", "4", "6", "5", "7", "3", "", "", ""}));
}

TEST(SlichTable, FileLinesOfTheFilledColumns) {
  const TDateTime start = platform::EncodeDateTime(2024, 3, 5, 9, 7, 2);
  const TDateTime end = platform::EncodeDateTime(2024, 3, 5, 10, 0, 0);
  TSlichTable t = Filled(3);
  const platform::TStringList lines = t.SaveLines("12", start, end);
  std::string expected = "SlichTable:\r\n12\r\n05.03.2024 09:07:02\r\n05.03.2024 10:00:00\r\n3\r\n";
  for (int c = 1; c <= 3; ++c) {
    const std::string n = std::to_string(c);
    expected += "SlichTable_Col" + n + ":\r\n";
    for (int r = 1; r <= 15; ++r) expected += "c" + n + "r" + std::to_string(r) + "\r\n";
    expected += "EndSlichTable_Col" + n + "\r\n";
  }
  expected += "EndSlichTable\r\n";
  EXPECT_EQ(lines.Text(), expected);

  TSlichTable back = Filled(7);
  EXPECT_EQ(back.LoadLines(lines), 3);
  for (int c = 0; c < 60; ++c)
    for (int r = 0; r < 16; ++r) EXPECT_EQ(back.Cell(c, r), t.Cell(c, r)) << c << "/" << r;
}

TEST(SlichTable, FileEndsAtTheFirstColumnWhoseNeighbourIsEmpty) {
  const auto range = [](int first, int last) {
    std::vector<int> columns;
    for (int c = first; c <= last; ++c) columns.push_back(c);
    return columns;
  };
  const struct {
    const char* name;
    std::vector<int> filled;
    int n;
  } cases[] = {
      {"no result: column 1, empty", {}, 1},
      {"one result", {1}, 1},
      {"a column behind a gap is not saved", {1, 2, 4}, 2},
      {"an empty first column before a result", {2}, 2},
      {"a lone last column", {59}, 1},
      {"all but the last", range(1, 58), 58},
      {"every column", range(1, 59), 59},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSlichTable t;
    for (int col : c.filled) t.PutResult(col, Named("c" + std::to_string(col)));
    EXPECT_EQ(t.SavedColumns(), c.n);
    const platform::TStringList lines = t.SaveLines("1", 0, 0);
    EXPECT_EQ(lines[4], std::to_string(c.n));
    EXPECT_EQ(lines.Count(), 5 + 17 * c.n + 1);
    TSlichTable back;
    EXPECT_EQ(back.LoadLines(lines), c.n);
    for (int col = 1; col < 60; ++col)
      for (int r = 1; r < 16; ++r) EXPECT_EQ(back.Cell(col, r), col <= c.n ? t.Cell(col, r) : "") << col << "/" << r;
  }
  // A column with any of its rows filled holds a result, as for a measurement's place.
  TSlichTable t = Filled(1);
  t.PutResult(2, Named("c2", range(1, 14)));
  EXPECT_EQ(t.SavedColumns(), 2);
}

TEST(SlichTable, LoadingReadsWhatTheFileHolds) {
  const auto lines = [](std::vector<std::string> text) {
    platform::TStringList list;
    for (std::string& l : text) list.Add(std::move(l));
    return list;
  };
  const std::vector<std::string> head = {"SlichTable:", "1", "x", "y"};
  auto with = [&](std::vector<std::string> rest) {
    std::vector<std::string> all = head;
    all.insert(all.end(), rest.begin(), rest.end());
    return lines(all);
  };

  // Markers without regard to case; at most 15 rows; a column without both
  // markers stays empty; columns beyond N are not read.
  TSlichTable t = Filled(5);
  std::vector<std::string> col1 = {"slichtable_col1:"};
  for (int r = 1; r <= 17; ++r) col1.push_back("v" + std::to_string(r));
  col1.push_back("ENDSLICHTABLE_COL1");
  std::vector<std::string> rest = {"3"};
  rest.insert(rest.end(), col1.begin(), col1.end());
  for (const char* l : {"SlichTable_Col2:", "a", "", "c", "EndSlichTable_Col2", "SlichTable_Col3:", "lost",
                        "SlichTable_Col4:", "d", "EndSlichTable_Col4", "EndSlichTable"})
    rest.push_back(l);
  EXPECT_EQ(t.LoadLines(with(rest)), 3);
  EXPECT_EQ(t.Cell(1, 15), "v15");
  EXPECT_EQ(t.Cell(1, 1), "v1");
  EXPECT_EQ(t.Cell(2, 1), "a");
  EXPECT_EQ(t.Cell(2, 2), "");
  EXPECT_EQ(t.Cell(2, 3), "c");
  EXPECT_EQ(t.Cell(2, 4), "");
  EXPECT_FALSE(t.HoldsResult(3));
  EXPECT_FALSE(t.HoldsResult(4));
  EXPECT_FALSE(t.HoldsResult(5));

  // A fifth line that is not 1 to 59 loads nothing, after the table has been emptied.
  for (const char* n : {"0", "60", "-1", "x", ""}) {
    TSlichTable u = Filled(2);
    EXPECT_EQ(u.LoadLines(with({n, "SlichTable_Col1:", "z", "EndSlichTable_Col1"})), std::nullopt) << n;
    EXPECT_EQ(u.LastResultColumn(), 0) << n;
    EXPECT_EQ(u.Cell(1, 0), "1");
  }
  TSlichTable u = Filled(2);
  EXPECT_EQ(u.LoadLines(lines({"SlichTable:", "1"})), std::nullopt);
  EXPECT_EQ(u.LastResultColumn(), 0);
}

}  // namespace
