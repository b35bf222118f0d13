#pragma once
// A ledger whose application data folder lies in a fresh temporary folder, and a record with
// every member set, for the tests of the ledger's files.

#include <filesystem>
#include <string>

#include "ledger/key_record.hpp"
#include "ledger/ledger_paths.hpp"
#include "shell/commands_temp_folder.hpp"

namespace zo::ledger::testing {

using commands::testing::read_bytes;
using commands::testing::write_bytes;

class LedgerFolder {
 public:
  std::filesystem::path data() const { return folder_.path() / "data"; }
  std::filesystem::path keys_file() const { return data() / "keys.json"; }
  std::filesystem::path template_file() const { return data() / "ledger_template.json"; }
  DataFolder data_folder() const {
    return [path = data()]() -> qvd::Result<std::filesystem::path> { return path; };
  }

 private:
  commands::testing::TemporaryFolder folder_;
};

inline RegisteredKeyRecord sample_record(const std::string& id) {
  return RegisteredKeyRecord{
      .id = id,
      .credential_id = "c0ffee" + id,
      .protocol = "ctap2",
      .rp_id = "ledger.zevrin.invalid",
      .nickname = "key " + id,
      .color_tag = "#10B981",
      .memo = "memo",
      .tags = {"office"},
      .product_name = "Security Key",
      .aaguid = "ee882879-721c-4913-9775-3dfcce97072a",
      .registered_at = "2026-01-02T03:04:05+00:00",
      .last_connected_at = "2026-01-02T03:04:05+00:00",
      .updated_at = std::nullopt,
      .custom_fields = {},
  };
}

}  // namespace zo::ledger::testing
