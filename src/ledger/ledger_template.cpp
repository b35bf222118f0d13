/*
 * Maps field kinds to their words and back through one table, which also supplies the list of
 * words for messages, so the three cannot disagree.
 */
#include "ledger/ledger_template.hpp"

#include <array>
#include <utility>

namespace zo::ledger {
namespace {

// A new kind needs its pair here and a larger array size.
constexpr std::array<std::pair<CustomFieldType, std::string_view>, 6> kWords = {{
    {CustomFieldType::text, "text"},
    {CustomFieldType::multiline_text, "multilineText"},
    {CustomFieldType::number, "number"},
    {CustomFieldType::date, "date"},
    {CustomFieldType::select, "select"},
    {CustomFieldType::checkbox, "checkbox"},
}};

}  // namespace

std::string_view field_type_word(CustomFieldType type) {
  for (const auto& [known, word] : kWords) {
    if (known == type) return word;
  }
  // Reached just for a kind without a pair in the table.
  return {};
}

std::optional<CustomFieldType> field_type_from_word(std::string_view word) {
  for (const auto& [type, known] : kWords) {
    if (known == word) return type;
  }
  return std::nullopt;
}

std::string field_type_words() {
  std::string words;
  for (const auto& [type, word] : kWords) {
    // The separator goes before each word but the first, so none trails.
    if (!words.empty()) words += ", ";
    words += "`" + std::string(word) + "`";
  }
  return words;
}

}  // namespace zo::ledger
