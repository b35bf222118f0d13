#include "ledger/csv_text.hpp"

namespace zo::ledger {
namespace {

constexpr std::string_view kFormulaStarts = "=+-@\t\r";

bool starts_formula(std::string_view text) {
  return !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos;
}

// A comma, a quotation mark, a carriage return or a line feed anywhere in the cell. One pass
// over the text: find_first_of would search the four characters at every position.
bool needs_quotes(std::string_view cell) {
  for (const char character : cell) {
    if (character == ',' || character == '"' || character == '\r' || character == '\n') return true;
  }
  return false;
}

// The cell's text with each quotation mark doubled.
void append_doubling_quotes(std::string& out, std::string_view cell) {
  for (std::size_t quote = cell.find('"'); quote != std::string_view::npos; quote = cell.find('"')) {
    out.append(cell.substr(0, quote + 1));
    out += '"';
    cell.remove_prefix(quote + 1);
  }
  out.append(cell);
}

}  // namespace

std::string guard_csv_formula(std::string_view text) {
  if (!starts_formula(text)) return std::string(text);
  std::string guarded = "'";
  guarded += text;
  return guarded;
}

void CsvRow::add(std::string_view cell, CsvGuard guard) {
  if (!first_) out_ += ',';
  first_ = false;
  const bool guarded = guard == CsvGuard::formula && starts_formula(cell);
  if (!needs_quotes(cell)) {
    if (guarded) out_ += '\'';
    out_.append(cell);
    return;
  }
  out_ += '"';
  if (guarded) out_ += '\'';
  append_doubling_quotes(out_, cell);
  out_ += '"';
}

}  // namespace zo::ledger
