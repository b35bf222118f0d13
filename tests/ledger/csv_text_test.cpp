// The CSV cell rules: the formula guard looks at the first character only, and quoting comes
// after it, so a guarded cell keeps its apostrophe just inside the opening quotation mark.

#include "ledger/csv_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zo::ledger {
namespace {

struct GuardCase {
  std::string text;
  std::string guarded;
};

TEST(CsvText, TheGuardPutsAnApostropheBeforeAFormulaStart) {
  // A tab and a carriage return are guarded but a line feed is not, and neither is the full-width
  // equals sign. "'=x" keeps its single apostrophe because its first character is no formula
  // start.
  const std::vector<GuardCase> cases = {
      {"=SUM(A1)", "'=SUM(A1)"}, {"+1", "'+1"},   {"-5", "'-5"},         {"@cmd", "'@cmd"},
      {"\tx", "'\tx"},           {"\rx", "'\rx"}, {"", ""},              {"a=b", "a=b"},
      {" =x", " =x"},            {"'=x", "'=x"},  {"#10B981", "#10B981"}, {"\nx", "\nx"},
      {"＝全角", "＝全角"},
      {"ee882879-721c-4913-9775-3dfcce97072a", "ee882879-721c-4913-9775-3dfcce97072a"},
  };
  for (const GuardCase& row : cases) {
    EXPECT_EQ(guard_csv_formula(row.text), row.guarded) << row.text;
    std::string written;
    // The row is a temporary that ends with this statement, so `written` is complete, line end
    // included, when it is compared below.
    CsvRow(written).add(row.text, CsvGuard::formula);
    std::string expected;
    CsvRow(expected).add(row.guarded, CsvGuard::none);
    EXPECT_EQ(written, expected) << row.text;
  }
}

struct Cell {
  std::string text;
  CsvGuard guard = CsvGuard::none;
};

struct RowCase {
  std::vector<Cell> cells;
  std::string row;
};

TEST(CsvText, CellsWithSeparatorsQuotesOrLineBreaksAreQuoted) {
  // A row without cells and a row with one empty cell both come out as a bare line end; two empty
  // cells give one comma.
  const std::vector<RowCase> cases = {
      {{}, "\r\n"},
      {{{""}}, "\r\n"},
      {{{""}, {""}}, ",\r\n"},
      {{{"a"}, {"b c"}, {"d"}}, "a,b c,d\r\n"},
      {{{"Desk, left"}}, "\"Desk, left\"\r\n"},
      {{{"He said \"hi\""}}, "\"He said \"\"hi\"\"\"\r\n"},
      {{{"\"\""}}, "\"\"\"\"\"\"\r\n"},
      {{{"line 1\nline 2"}, {"x"}}, "\"line 1\nline 2\",x\r\n"},
      {{{"a\rb"}}, "\"a\rb\"\r\n"},
      {{{"+1, two", CsvGuard::formula}}, "\"'+1, two\"\r\n"},
      {{{"+1, two", CsvGuard::none}}, "\"+1, two\"\r\n"},
      {{{"=\"x\"", CsvGuard::formula}}, "\"'=\"\"x\"\"\"\r\n"},
      {{{"'quoted'"}}, "'quoted'\r\n"},
  };
  for (const RowCase& row : cases) {
    // The text already there shows that a row appends to the string and does not clear it.
    std::string out = "before:";
    {
      // The inner block matters: the row has to be destroyed before `out` is compared, since its
      // "\r\n" is written at the end.
      CsvRow written(out);
      for (const Cell& cell : row.cells) written.add(cell.text, cell.guard);
    }
    EXPECT_EQ(out, "before:" + row.row);
  }
}

}  // namespace
}  // namespace zo::ledger
