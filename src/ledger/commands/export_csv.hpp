#pragma once
// The ledger's CSV export (ledger_csv.hpp) written to the file the user chose in the save
// dialog: the whole document is built before the file is touched, and the file is replaced
// whole, so a failure leaves an existing file as it was.

#include <string>
#include <vector>

#include "ledger/ledger_csv.hpp"
#include "ledger/ledger_paths.hpp"
#include "platform/user_file_grants.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

struct CsvExport {
  std::string file_path;
  std::vector<std::string> headers;
  CsvLabels labels;
};

// Answers the number of record rows written. Fails with the texts of load_key_store and
// load_ledger_template, the header count's text (ledger_csv.hpp), or
// "CSV ファイルの保存に失敗しました ({path}): {reason}", the path quoted as outside text.
qvd::Result<qvd::Json> export_ledger_csv_blocking(const DataFolder& data_folder, platform::UserFileGrants& grants,
                                                  const CsvExport& request);

}  // namespace zo::ledger
