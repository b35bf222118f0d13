#pragma once
// The two rules by which a CSV cell is written, so that a spreadsheet application reads it as
// the text it is: first the formula guard, then the quoting.

#include <string>
#include <string_view>

namespace zo::ledger {

// A text whose first character is "=", "+", "-", "@", a tab or a carriage return would be read
// as a formula (or start one after the application trims it): it gets an apostrophe in front.
// Any other text, the empty one included, is answered as it is.
std::string guard_csv_formula(std::string_view text);

// Whether a cell passes the formula guard before it is written.
enum class CsvGuard { none, formula };

// One row appended to a text, cell by cell: the cells joined with ",", each cell that holds a
// comma, a quotation mark, a carriage return or a line feed written between quotation marks
// with its quotation marks doubled, and the row ended by a carriage return and a line feed.
class CsvRow {
 public:
  explicit CsvRow(std::string& out) : out_(out) {}
  CsvRow(const CsvRow&) = delete;
  CsvRow& operator=(const CsvRow&) = delete;
  ~CsvRow() { out_ += "\r\n"; }

  void add(std::string_view cell, CsvGuard guard);

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace zo::ledger
