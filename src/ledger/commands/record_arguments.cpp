/*
 * Reads the arguments that registering and editing share, in a fixed order, stopping at the first
 * that fails. The texts are gathered first and measured together at the end, so a caller gets
 * either a complete set or a failure.
 */
#include "ledger/commands/record_arguments.hpp"

#include "ledger/record_text_limits.hpp"

namespace zo::ledger {

qvd::Result<RecordUserData> read_user_data(pipeline::CommandArgs& args) {
  RecordUserData data;
  for (auto [name, field] :
       {std::pair{"nickname", &data.nickname}, std::pair{"colorTag", &data.color_tag}, std::pair{"memo", &data.memo}}) {
    auto text = args.text(name);
    if (!text) return text.failure();
    *field = std::move(*text);
  }
  auto tags = args.text_list("tags");
  if (!tags) return tags.failure();
  data.tags = std::move(*tags);
  if (auto fits = check_record_texts({data.nickname, data.color_tag, data.memo, data.tags}); !fits) {
    return fits.failure();
  }
  return data;
}

qvd::Result<std::optional<CustomFieldValues>> read_custom_fields(pipeline::CommandArgs& args) {
  auto given = args.optional_object("customFields");
  if (!given) return given.failure();
  if (!*given) return std::optional<CustomFieldValues>();
  // The first star opens the Result, the second the optional, which the line above found filled.
  return std::optional<CustomFieldValues>(nlohmann::json(**given).get<CustomFieldValues>());
}

}  // namespace zo::ledger
