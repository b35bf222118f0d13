// Fuzzes the CSV export with any ledger keys.json can hold (a backup can bring any text into
// it): the document always opens with the byte-order mark, a spreadsheet reads back one row per
// record plus the header with every cell in its column, no cell that can hold outside text
// starts a formula, and every time cell is empty or a local time, empty exactly when the stored
// time is no RFC 3339.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "ledger/key_store_reader.hpp"
#include "ledger/ledger_csv.hpp"
#include "support/rfc3339_read.hpp"

namespace {

using zo::ledger::CustomFieldDef;
using zo::ledger::CustomFieldType;
using zo::ledger::RegisteredKeyRecord;

using Row = std::vector<std::string>;

// The rows as a spreadsheet reads them: quoted cells may hold separators and line breaks.
std::vector<Row> read_rows(std::string_view text) {
  std::vector<Row> rows;
  Row row;
  std::string cell;
  bool quoted = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char character = text[at];
    if (quoted) {
      if (character != '"') {
        cell += character;
      } else if (at + 1 < text.size() && text[at + 1] == '"') {
        cell += '"';
        ++at;
      } else {
        quoted = false;
      }
    } else if (character == '"') {
      quoted = true;
    } else if (character == ',') {
      row.push_back(std::exchange(cell, {}));
    } else if (character == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      row.push_back(std::exchange(cell, {}));
      rows.push_back(std::exchange(row, {}));
      ++at;
    } else {
      cell += character;
    }
  }
  FUZZ_CHECK(!quoted && cell.empty() && row.empty());
  return rows;
}

bool starts_formula(const std::string& cell) {
  return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

void check_time_cell(const std::string& cell, const std::string& stored) {
  FUZZ_CHECK(cell.empty() == !zo::support::read_rfc3339(stored).has_value());
  FUZZ_CHECK(cell.empty() || (cell.size() == 19 && cell[4] == '-' && cell[10] == ' ' && cell[13] == ':'));
}

void check_record_row(const Row& row, const RegisteredKeyRecord& record) {
  for (const std::size_t outside : {0, 1, 2, 4, 5, 6, 11}) FUZZ_CHECK(!starts_formula(row[outside]));
  FUZZ_CHECK(row[3] == (record.protocol == "u2f" ? "U2F" : "FIDO2"));
  check_time_cell(row[7], record.registered_at);
  check_time_cell(row[8], record.last_connected_at);
  check_time_cell(row[9], record.updated_at.value_or(""));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = zo::ledger::read_key_store_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!file) return 0;
  // One field of each kind whose values a record may hold under the ids "a" to "c".
  const zo::ledger::LedgerTemplate ledger_template{
      .version = 1,
      .updated_at = std::nullopt,
      .fields = {CustomFieldDef{.id = "a", .label = "=a", .field_type = CustomFieldType::checkbox},
                 CustomFieldDef{.id = "b", .label = "b", .field_type = CustomFieldType::number, .archived = true},
                 CustomFieldDef{.id = "c", .label = "c", .field_type = CustomFieldType::text}}};
  const std::vector<std::string> headers(zo::ledger::kCsvFixedColumns, "h");
  const auto text = zo::ledger::ledger_csv_text(file->keys, ledger_template, headers, {"Y", "N", " (x)"});
  FUZZ_CHECK(text.ok());
  FUZZ_CHECK(text->starts_with("\xEF\xBB\xBF"));
  const std::vector<Row> rows = read_rows(std::string_view(*text).substr(3));
  FUZZ_CHECK(rows.size() == file->keys.size() + 1);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    FUZZ_CHECK(rows[index].size() == zo::ledger::kCsvFixedColumns + 3);
    if (index > 0) check_record_row(rows[index], file->keys[index - 1]);
  }
  return 0;
}
