/*
 * Turns records and the template into one CSV text. The template is first flattened into a column
 * list, and the header row and each record's row then walk that same list, so a custom value lands
 * under its own header. Rows are appended to one shared string through CsvRow. A value that cannot
 * be written fails the whole document.
 */
#include "ledger/ledger_csv.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ledger/csv_text.hpp"
#include "ledger/json_writer.hpp"
#include "ledger/local_time_text.hpp"

namespace zo::ledger {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Below this a whole number shows no ".0", however it was stored.
constexpr double kPlainIntegerLimit = 1e15;
// Room for one row, so that the text grows in few steps.
constexpr std::size_t kRowBytesGuess = 512;

// Two passes over the fields, active then archived: A, B (archived), C gives A, C, B. The pointers
// lead into `ledger_template`, which must outlive the list and stay unchanged.
std::vector<const CustomFieldDef*> custom_columns(const LedgerTemplate& ledger_template) {
  std::vector<const CustomFieldDef*> columns;
  for (const bool archived : {false, true}) {
    for (const CustomFieldDef& field : ledger_template.fields) {
      if (field.archived == archived) columns.push_back(&field);
    }
  }
  return columns;
}

// A number as the spreadsheet should take it: 12.0 as 12, other values as keys.json holds them.
qvd::Result<std::string> number_text(const nlohmann::json& value) {
  const auto number = value.get<double>();
  // The limit keeps the cast well inside the range of int64. 12.0 gives 12 and -0.0 gives 0; 12.5,
  // 1e15, infinity and NaN fail the test and go to write_json, as do values stored as integers,
  // which so keep every digit.
  if (value.is_number_float() && std::trunc(number) == number && std::fabs(number) < kPlainIntegerLimit) {
    return fmt::format("{}", static_cast<std::int64_t>(number));
  }
  return write_json(value, JsonLayout::compact);
}

// The stored value's own type picks the branch, since it need not agree with the field's type; the
// field matters just for the checkbox words. Each successful path adds exactly one cell, or later
// columns would shift.
qvd::Result<void> add_custom_cell(CsvRow& row, const CustomFieldDef& field, const CustomFieldValues& values,
                                  const CsvLabels& labels) {
  const auto found = values.find(field.id);
  if (found == values.end() || found->second.is_null()) {
    // A missing or null value still needs its empty cell.
    row.add("", CsvGuard::none);
    return {};
  }
  const nlohmann::json& value = found->second;
  if (value.is_boolean() && field.field_type == CustomFieldType::checkbox) {
    row.add(value.get<bool>() ? labels.yes : labels.no, CsvGuard::none);
  } else if (value.is_boolean()) {
    row.add(value.get<bool>() ? "true" : "false", CsvGuard::formula);
  } else if (value.is_string()) {
    row.add(value.get_ref<const std::string&>(), CsvGuard::formula);
  } else {
    // Arrays and objects go into the cell as compact JSON, guarded because they can hold outside
    // text.
    auto text = value.is_number() ? number_text(value) : write_json(value, JsonLayout::compact);
    if (!text) return text.failure();
    row.add(*text, value.is_number() ? CsvGuard::none : CsvGuard::formula);
  }
  return {};
}

// Must add exactly kCsvFixedColumns cells, in the order of the caller's headers.
void add_fixed_cells(CsvRow& row, const RegisteredKeyRecord& record) {
  row.add(record.nickname, CsvGuard::formula);
  row.add(record.product_name, CsvGuard::formula);
  row.add(record.aaguid, CsvGuard::formula);
  // Any protocol other than exactly "u2f" shows as FIDO2.
  row.add(record.protocol == "u2f" ? "U2F" : "FIDO2", CsvGuard::none);
  row.add(record.color_tag, CsvGuard::formula);
  row.add(fmt::format("{}", fmt::join(record.tags, "; ")), CsvGuard::formula);
  row.add(record.memo, CsvGuard::formula);
  row.add(local_time_text(record.registered_at), CsvGuard::none);
  row.add(local_time_text(record.last_connected_at), CsvGuard::none);
  row.add(record.updated_at ? local_time_text(*record.updated_at) : std::string(), CsvGuard::none);
}

void add_header_row(std::string& text, const std::vector<std::string>& headers,
                    const std::vector<const CustomFieldDef*>& columns, const CsvLabels& labels) {
  CsvRow row(text);
  for (const std::string& header : headers) row.add(header, CsvGuard::none);
  // The suffix is the page's own word, put after the guarded label.
  for (const CustomFieldDef* field : columns) {
    // CsvGuard::none, since the label has already been through the guard here.
    row.add(guard_csv_formula(field->label) + (field->archived ? labels.archived_suffix : std::string()),
            CsvGuard::none);
  }
}

}  // namespace

qvd::Result<std::string> ledger_csv_text(const std::vector<RegisteredKeyRecord>& records,
                                         const LedgerTemplate& ledger_template,
                                         const std::vector<std::string>& headers, const CsvLabels& labels) {
  if (headers.size() != kCsvFixedColumns) {
    return qvd::fail(fmt::format("CSV の見出しの数が正しくありません ({} 列必要です)", kCsvFixedColumns));
  }
  const std::vector<const CustomFieldDef*> columns = custom_columns(ledger_template);
  std::string text(kByteOrderMark);
  // A guess, not a bound: 99 records reserve 100 * 512 = 51200 bytes, and longer text still grows.
  text.reserve((records.size() + 1) * kRowBytesGuess);
  add_header_row(text, headers, columns, labels);
  for (const RegisteredKeyRecord& record : records) {
    CsvRow row(text);
    add_fixed_cells(row, record);
    for (const CustomFieldDef* field : columns) {
      if (auto added = add_custom_cell(row, *field, record.custom_fields, labels); !added) return added.failure();
    }
  }
  return text;
}

}  // namespace zo::ledger
