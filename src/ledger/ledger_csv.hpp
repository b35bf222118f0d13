#pragma once
// The ledger as a CSV document for spreadsheet applications: a UTF-8 byte-order mark, a header
// row, then one row per record in ledger order, every row ended by CRLF. Ten fixed columns
// (nickname, model, AAGUID, kind, colour, tags, memo and three times), then one column per
// custom field of the template: the active fields in template order, then the archived ones.
// Every cell that can hold outside text passes the formula guard (csv_text.hpp), the AAGUID
// and colour cells too, since a backup can bring any text into them; the page's own words
// (headers, the checkbox words, the archived suffix) and the program's own cells (kind, times,
// numbers) are written as they are.

#include <cstddef>
#include <string>
#include <vector>

#include "ledger/key_record.hpp"
#include "ledger/ledger_template.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

inline constexpr std::size_t kCsvFixedColumns = 10;

// The words the page gives in its language.
struct CsvLabels {
  std::string yes;              // a checkbox field holding true
  std::string no;               // a checkbox field holding false
  std::string archived_suffix;  // after an archived field's label in its header
};

// Fails with "CSV の見出しの数が正しくありません (10 列必要です)" unless `headers` holds exactly
// the ten fixed columns' headers.
qvd::Result<std::string> ledger_csv_text(const std::vector<RegisteredKeyRecord>& records,
                                         const LedgerTemplate& ledger_template,
                                         const std::vector<std::string>& headers, const CsvLabels& labels);

}  // namespace zo::ledger
