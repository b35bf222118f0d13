// The user's texts of a record are refused past their limits, counted in code points as the
// page's boxes count them: a character outside the Basic Multilingual Plane is one, and the tags
// count one separator between each two, as the page's comma-separated box holds them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/record_text_limits.hpp"
#include "ledger_folder.hpp"

namespace zo::ledger {
namespace {

using testing::repeated;

struct Texts {
  std::string nickname = "key";
  std::string color_tag = "#10B981";
  std::string memo;
  std::vector<std::string> tags;
};

struct TextCase {
  const char* name;
  Texts texts;
  const char* refusal;  // "" when the texts fit
};

const std::string kEmoji = "\xF0\x9F\x94\x91";  // U+1F511, four bytes of UTF-8, two UTF-16 units

const TextCase kCases[] = {
    {"NothingButANickname", {}, ""},
    {"NicknameAtItsLimitInEmoji", {.nickname = repeated(kEmoji, 64)}, ""},
    {"NicknameOneOver", {.nickname = repeated("鍵", 65)}, "ニックネームは 64 文字までです。"},
    {"ColorTagOneOver", {.color_tag = std::string(17, '#')}, "色タグは 16 文字までです。"},
    {"MemoAtItsLimit", {.memo = repeated("記", 500)}, ""},
    {"MemoOneOver", {.memo = repeated(kEmoji, 501)}, "メモは 500 文字までです。"},
    {"TagsAtTheirLimitWithSeparators", {.tags = {std::string(49, 'a'), std::string(50, 'b')}}, ""},
    {"TagsOverOnlyWithTheirSeparators", {.tags = {std::string(50, 'a'), std::string(50, 'b')}},
     "タグは合わせて 100 文字までです。"},
    {"ManyShortTags", {.tags = std::vector<std::string>(51, "t")}, "タグは合わせて 100 文字までです。"},
    {"TheFirstTextOverItsLimitSpeaks", {.nickname = repeated("n", 65), .memo = repeated("m", 501)},
     "ニックネームは 64 文字までです。"},
};

TEST(RecordTextLimits, RefuseTextsPastTheirLimits) {
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto checked = check_record_texts({c.texts.nickname, c.texts.color_tag, c.texts.memo, c.texts.tags});
    EXPECT_EQ(checked.ok() ? std::string() : checked.error(), c.refusal);
  }
}

}  // namespace
}  // namespace zo::ledger
