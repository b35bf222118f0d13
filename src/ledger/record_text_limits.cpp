#include "ledger/record_text_limits.hpp"

#include <fmt/format.h>

#include "ledger/ledger_text.hpp"

namespace zo::ledger {
namespace {

std::size_t tags_characters(const std::vector<std::string>& tags) {
  std::size_t count = tags.empty() ? 0 : tags.size() - 1;
  for (const std::string& tag : tags) count += code_point_count(tag);
  return count;
}

struct Limit {
  const char* text;  // "{}" takes the limit
  std::size_t characters;
  std::size_t limit;
};

}  // namespace

qvd::Result<void> check_record_texts(const RecordTexts& texts) {
  const Limit limits[] = {
      {"ニックネームは {} 文字までです。", code_point_count(texts.nickname), kMaxNicknameCharacters},
      {"色タグは {} 文字までです。", code_point_count(texts.color_tag), kMaxColorTagCharacters},
      {"メモは {} 文字までです。", code_point_count(texts.memo), kMaxMemoCharacters},
      {"タグは合わせて {} 文字までです。", tags_characters(texts.tags), kMaxTagsCharacters},
  };
  for (const Limit& limit : limits) {
    if (limit.characters > limit.limit) return qvd::fail(fmt::format(fmt::runtime(limit.text), limit.limit));
  }
  return {};
}

}  // namespace zo::ledger
