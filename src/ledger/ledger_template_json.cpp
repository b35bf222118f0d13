/*
 * Turns template JSON into a LedgerTemplate and back. Text and already parsed values both end in
 * read_ledger_template, which opens the root record and goes down through read_fields to
 * read_field for the elements of the list. The steps hand back a qvd::Result and stop at the first
 * failure, so a caller gets a whole template or one error, and the order of the reads decides
 * which of several faults is reported. Writing builds a qvd::Json tree with the two to_json
 * functions and hands it to write_json.
 */
#include "ledger/ledger_template_json.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "ledger/json_writer.hpp"
#include "ledger/ledger_file_read.hpp"
#include "ledger/record_members.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

using Document = strict_json::Document<nlohmann::json>;
using strict_json::Pointer;

// A word that field_type_from_word does not know fails at the path of fieldType itself, so the
// message points at the member and not at the whole field.
qvd::Result<CustomFieldType> read_field_type(const LedgerRecord& field) {
  auto word = field.text("fieldType");
  if (!word) return word.failure();
  const std::optional<CustomFieldType> type = field_type_from_word(*word);
  if (!type) {
    return field.document().fail_after(field.path("fieldType"),
                                       fmt::format("unknown variant `{}`, expected one of {}", qvd::quoted_prefix(*word),
                                                   field_type_words()));
  }
  return *type;
}

// Absent and null give the same empty optional. Any other value is copied as it stands; it is not
// compared here with the field's type.
qvd::Result<std::optional<nlohmann::json>> read_default_value(const LedgerRecord& field) {
  const nlohmann::json* value = field.find("defaultValue");
  if (value == nullptr || value->is_null()) return std::optional<nlohmann::json>();
  return std::optional<nlohmann::json>(*value);
}

// The members after the three required ones, in their written order.
qvd::Result<void> read_field_settings(const LedgerRecord& field, CustomFieldDef& def) {
  // def is filled member by member, so after a failure it holds only part of the settings;
  // read_field then drops it.
  auto required = boolean_member(field, "required", false);
  if (!required) return required.failure();
  def.required = *required;
  auto default_value = read_default_value(field);
  if (!default_value) return default_value.failure();
  def.default_value = std::move(*default_value);
  auto options = text_list_member(field, "options", std::vector<std::string>());
  if (!options) return options.failure();
  def.options = std::move(*options);
  auto min = optional_number_member(field, "min");
  if (!min) return min.failure();
  def.min = *min;
  auto max = optional_number_member(field, "max");
  if (!max) return max.failure();
  def.max = *max;
  auto max_length = field.optional_unsigned_integer("maxLength", UINT32_MAX);
  if (!max_length) return max_length.failure();
  // The first star opens the Result, the second the optional inside it. The read was bounded by
  // UINT32_MAX, so the cast loses nothing; without a value def.max_length stays as constructed.
  if (*max_length) def.max_length = static_cast<std::uint32_t>(**max_length);
  auto archived = boolean_member(field, "archived", false);
  if (!archived) return archived.failure();
  def.archived = *archived;
  return {};
}

qvd::Result<CustomFieldDef> read_field(const Document& doc, const nlohmann::json& value, Pointer at) {
  // These are the names the record reader knows. A new member of CustomFieldDef needs its name
  // here, a read in read_field_settings and an entry in to_json.
  auto field = LedgerRecord::open(
      doc, value, std::move(at), "struct CustomFieldDef",
      {"id", "label", "fieldType", "required", "defaultValue", "options", "min", "max", "maxLength", "archived"});
  if (!field) return field.failure();
  CustomFieldDef def;
  auto id = field->text("id");
  if (!id) return id.failure();
  def.id = std::move(*id);
  auto label = field->text("label");
  if (!label) return label.failure();
  def.label = std::move(*label);
  auto type = read_field_type(*field);
  if (!type) return type.failure();
  def.field_type = *type;
  if (auto settings = read_field_settings(*field, def); !settings) return settings.failure();
  return def;
}

qvd::Result<std::vector<CustomFieldDef>> read_fields(const LedgerRecord& root) {
  const nlohmann::json* fields = root.find("fields");
  if (fields == nullptr) return std::vector<CustomFieldDef>();
  // A JSON null is not an array and is refused here, while a missing member has already given an
  // empty list above.
  if (!fields->is_array()) return root.wrong_type("fields", "a sequence");
  std::vector<CustomFieldDef> defs;
  defs.reserve(fields->size());
  for (std::size_t index = 0; index < fields->size(); ++index) {
    // The index becomes part of the path, so a fault in the third field is reported under fields,
    // 2.
    auto def = read_field(root.document(), (*fields)[index], root.path("fields") / index);
    if (!def) return def.failure();
    defs.push_back(std::move(*def));
  }
  return defs;
}

qvd::Json to_json(const CustomFieldDef& field) {
  return qvd::Json{
      {"id", field.id},
      {"label", field.label},
      {"fieldType", field_type_word(field.field_type)},
      {"required", field.required},
      {"defaultValue", field.default_value ? qvd::Json(*field.default_value) : qvd::Json(nullptr)},
      {"options", field.options},
      {"min", qvd::or_null(field.min)},
      {"max", qvd::or_null(field.max)},
      {"maxLength", qvd::or_null(field.max_length)},
      {"archived", field.archived},
  };
}

}  // namespace

qvd::Result<LedgerTemplate> read_ledger_template(const Document& doc, const nlohmann::json& value, const Pointer& at) {
  auto root = LedgerRecord::open(doc, value, at, "struct LedgerTemplate", {"version", "updatedAt", "fields"});
  if (!root) return root.failure();
  LedgerTemplate result;
  // Presence is tested first because unsigned_integer has no default for a missing member. A null
  // version is present, so it goes on to the integer read and is refused there.
  if (root->find("version") != nullptr) {
    auto version = root->unsigned_integer("version", UINT32_MAX);
    if (!version) return version.failure();
    result.version = static_cast<std::uint32_t>(*version);
  }
  auto updated_at = root->optional_text("updatedAt");
  if (!updated_at) return updated_at.failure();
  result.updated_at = std::move(*updated_at);
  auto fields = read_fields(*root);
  if (!fields) return fields.failure();
  result.fields = std::move(*fields);
  return result;
}

qvd::Result<LedgerTemplate> read_ledger_template_json(std::string_view text) {
  auto doc = Document::parse(text, kMaxLedgerDepth);
  if (!doc) return doc.failure();
  return read_ledger_template(*doc, doc->root(), Pointer());
}

qvd::Result<LedgerTemplate> read_ledger_template_value(const qvd::Json& value) {
  // The shared reader works on nlohmann::json, so the value is converted first.
  const Document doc = Document::without_text(nlohmann::json(value));
  return read_ledger_template(doc, doc.root(), Pointer());
}

qvd::Json to_json(const LedgerTemplate& ledger_template) {
  // Starting from an explicit array makes a template without fields come out as [] and not as
  // null.
  qvd::Json fields = qvd::Json::array();
  for (const CustomFieldDef& field : ledger_template.fields) fields.push_back(to_json(field));
  return qvd::Json{
      {"version", ledger_template.version},
      {"updatedAt", qvd::or_null(ledger_template.updated_at)},
      {"fields", std::move(fields)},
  };
}

qvd::Result<std::string> write_ledger_template_json(const LedgerTemplate& ledger_template) {
  return write_json(to_json(ledger_template), JsonLayout::pretty);
}

}  // namespace zo::ledger
