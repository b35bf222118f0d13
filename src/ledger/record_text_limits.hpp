#pragma once
// How long the user's texts of a record may be, in code points (ledger_text.hpp), as the page's
// boxes limit them too (it learns the numbers from frontend/src/api/limits.json, written from
// page_limits.hpp). Far above what a note about a key needs, and low enough that 10,000 records
// filled to every limit in Japanese text stay within keys.json's bound
// (support/file_size_limits.hpp): about 2.6 KB a record.

#include <cstddef>
#include <string>
#include <vector>

#include "qvd/result.hpp"

namespace zo::ledger {

inline constexpr std::size_t kMaxNicknameCharacters = 64;
inline constexpr std::size_t kMaxColorTagCharacters = 16;  // "#10B981" from the palette
inline constexpr std::size_t kMaxMemoCharacters = 500;
// The tags together, one separator counted between each two: what the page's one box of
// comma-separated tags holds at most.
inline constexpr std::size_t kMaxTagsCharacters = 100;

struct RecordTexts {
  const std::string& nickname;
  const std::string& color_tag;
  const std::string& memo;
  const std::vector<std::string>& tags;
};

// Fails with the first text over its limit: "ニックネームは 64 文字までです。",
// "色タグは 16 文字までです。", "メモは 500 文字までです。" or "タグは合わせて 100 文字までです。".
qvd::Result<void> check_record_texts(const RecordTexts& texts);

}  // namespace zo::ledger
