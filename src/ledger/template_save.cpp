#include "ledger/template_save.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "ledger/custom_field_value.hpp"
#include "ledger/ledger_text.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

bool is_text_kind(CustomFieldType type) {
  return type == CustomFieldType::text || type == CustomFieldType::multiline_text;
}

// Trimmed, without empty ones and repeats, in their first order.
std::vector<std::string> cleaned_options(const std::vector<std::string>& options) {
  std::vector<std::string> cleaned;
  for (const std::string& option : options) {
    const std::string_view trimmed = qvd::trim_white_space(option);
    if (!trimmed.empty() && std::find(cleaned.begin(), cleaned.end(), trimmed) == cleaned.end()) {
      cleaned.emplace_back(trimmed);
    }
  }
  return cleaned;
}

qvd::Result<void> check_identity(const CustomFieldDef& field, const TemplateFieldChecks& accepted) {
  if (qvd::trim_white_space(field.id).empty()) return template_invalid_error("項目 ID がありません。");
  if (accepted.has_id(field.id)) return template_invalid_error("項目 ID が重複しています。");
  if (field.label.empty()) return template_invalid_error("項目名を入力してください。");
  if (code_point_count(field.label) > kMaxLabelCharacters) {
    return template_invalid_error(fmt::format("項目名は {} 文字までです。", kMaxLabelCharacters));
  }
  if (!field.archived && accepted.has_active_label(field.label)) {
    return template_invalid_error(fmt::format("項目名「{}」が重複しています。", qvd::quoted_prefix(field.label)));
  }
  return {};
}

qvd::Failure too_many_active_fields() {
  return template_invalid_error(fmt::format("追加項目は {} 個までです。", kMaxActiveFields));
}

qvd::Result<void> check_kind_unchanged(const CustomFieldDef& field, const LedgerTemplate& stored) {
  const auto same_id = std::find_if(stored.fields.begin(), stored.fields.end(),
                                    [&](const CustomFieldDef& known) { return known.id == field.id; });
  if (same_id != stored.fields.end() && same_id->field_type != field.field_type) {
    return template_invalid_error(fmt::format("項目「{}」の種類は変更できません。", qvd::quoted_prefix(field.label)));
  }
  return {};
}

// Options, bounds and maximum length: kept and checked where the kind uses them, else cleared.
qvd::Result<void> check_kind_settings(CustomFieldDef& field) {
  if (field.field_type == CustomFieldType::select) {
    field.options = cleaned_options(field.options);
    if (field.options.empty()) {
      return template_invalid_error(fmt::format("項目「{}」の選択肢を 1 つ以上入力してください。", qvd::quoted_prefix(field.label)));
    }
    if (field.options.size() > kMaxSelectOptions) {
      return template_invalid_error(fmt::format("選択肢は {} 個までです。", kMaxSelectOptions));
    }
  } else {
    field.options.clear();
  }
  if (!is_text_kind(field.field_type)) field.max_length.reset();
  if (field.field_type != CustomFieldType::number) {
    field.min.reset();
    field.max.reset();
  }
  if (field.max_length && (*field.max_length < 1 || *field.max_length > kMaxTextFieldCharacters)) {
    return template_invalid_error(
        fmt::format("項目「{}」の最大文字数は 1〜{} の範囲で指定してください。", qvd::quoted_prefix(field.label), kMaxTextFieldCharacters));
  }
  if (field.min && field.max && *field.min > *field.max) {
    return template_invalid_error(fmt::format("項目「{}」の最小値が最大値より大きくなっています。", qvd::quoted_prefix(field.label)));
  }
  return {};
}

qvd::Result<void> check_default(CustomFieldDef& field) {
  if (!field.default_value) return {};
  auto value = validate_custom_field_value(field, *field.default_value);
  if (!value) return value.failure();
  field.default_value = std::move(*value);
  return {};
}

}  // namespace

bool TemplateFieldChecks::has_active_label(std::string_view label) const {
  return active_labels_.contains(lower_case(qvd::trim_white_space(label)));
}

void TemplateFieldChecks::count_in(const CustomFieldDef& field) {
  ids_.insert(field.id);
  if (field.archived) return;
  active_labels_.insert(lower_case(qvd::trim_white_space(field.label)));
  ++active_count_;
}

qvd::Result<void> TemplateFieldChecks::accept(CustomFieldDef& field) {
  field.label = std::string(qvd::trim_white_space(field.label));
  if (auto checked = check_identity(field, *this); !checked) return checked;
  if (!field.archived && active_count_ >= kMaxActiveFields) return too_many_active_fields();
  if (auto checked = check_kind_unchanged(field, stored_); !checked) return checked;
  if (auto checked = check_kind_settings(field); !checked) return checked;
  if (auto checked = check_default(field); !checked) return checked;
  count_in(field);
  return {};
}

qvd::Result<LedgerTemplate> next_ledger_template(const LedgerTemplate& stored, std::vector<CustomFieldDef> requested,
                                                 std::string updated_at) {
  const auto active =
      std::count_if(requested.begin(), requested.end(), [](const CustomFieldDef& field) { return !field.archived; });
  // The count comes first, so that a long list is refused for its length, whatever its fields.
  if (static_cast<std::size_t>(active) > kMaxActiveFields) return too_many_active_fields();
  TemplateFieldChecks accepted(stored);
  for (CustomFieldDef& field : requested) {
    if (auto checked = accepted.accept(field); !checked) return checked.failure();
  }
  for (const CustomFieldDef& kept : stored.fields) {
    if (accepted.has_id(kept.id)) continue;
    CustomFieldDef archived = kept;
    archived.archived = true;
    requested.push_back(std::move(archived));
  }
  return LedgerTemplate{
      .version = stored.version + 1, .updated_at = std::move(updated_at), .fields = std::move(requested)};
}

}  // namespace zo::ledger
