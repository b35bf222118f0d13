#include "ledger/record_members.hpp"

#include <fmt/format.h>

namespace zo::ledger {

qvd::Result<std::vector<std::string>> text_list_member(const LedgerRecord& record, std::string_view name,
                                                       std::optional<std::vector<std::string>> when_missing) {
  const nlohmann::json* list = record.find(name);
  if (list == nullptr) {
    if (!when_missing) return record.missing(name);
    return std::move(*when_missing);
  }
  if (!list->is_array()) return record.wrong_type(name, "a sequence");
  std::vector<std::string> texts;
  texts.reserve(list->size());
  for (std::size_t index = 0; index < list->size(); ++index) {
    const nlohmann::json& text = (*list)[index];
    if (!text.is_string()) {
      return record.document().fail_after(
          record.path(name) / index, fmt::format("invalid type: {}, expected a string", strict_json::kind_name(text)));
    }
    texts.push_back(text.get_ref<const std::string&>());
  }
  return texts;
}

qvd::Result<bool> boolean_member(const LedgerRecord& record, std::string_view name, bool when_missing) {
  const nlohmann::json* value = record.find(name);
  if (value == nullptr) return when_missing;
  if (!value->is_boolean()) return record.wrong_type(name, "a boolean");
  return value->get<bool>();
}

qvd::Result<std::optional<double>> optional_number_member(const LedgerRecord& record, std::string_view name) {
  const nlohmann::json* value = record.find(name);
  if (value == nullptr || value->is_null()) return std::optional<double>();
  if (!value->is_number()) return record.wrong_type(name, "a number");
  return std::optional<double>(value->get<double>());
}

}  // namespace zo::ledger
