#pragma once
// The arguments registration and the record edit share: the user's data of a record, taken as
// sent (the screens trim them) within its limits (record_text_limits.hpp), and the custom-field
// values.

#include <optional>
#include <string>
#include <vector>

#include "ledger/key_record.hpp"
#include "pipeline/command_args.hpp"

namespace zo::ledger {

struct RecordUserData {
  std::string nickname;
  std::string color_tag;
  std::string memo;
  std::vector<std::string> tags;
};

// nickname, colorTag, memo and tags, in this order; a text over its limit fails with its text
// before anything is done.
qvd::Result<RecordUserData> read_user_data(pipeline::CommandArgs& args);

// `customFields`: an object of field ids to JSON values, or none when missing or null (not given).
qvd::Result<std::optional<CustomFieldValues>> read_custom_fields(pipeline::CommandArgs& args);

}  // namespace zo::ledger
