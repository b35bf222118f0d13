// Texts as JSON strings in the ledger: each byte that must be escaped is escaped as nlohmann's
// writer escapes it and read back, wherever it stands (the writer and the quick reader skip
// plain text eight bytes at a time).

#include "ledger/json_writer.hpp"
#include "ledger/key_store_quick_reader.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zo::ledger {
namespace {

// Each byte a JSON string escapes, and a few it does not, after 0 to 17 plain bytes.
std::vector<std::string> texts_with_every_special_byte() {
  std::string bytes = "\"\\/\x7F";
  for (char control = 0; control < 0x20; ++control) bytes += control;
  std::vector<std::string> texts;
  for (const char byte : bytes) {
    for (std::size_t before = 0; before <= 17; ++before) texts.push_back(std::string(before, 'a') + byte + "経理 tail");
  }
  return texts;
}

TEST(JsonString, EscapesAsTheJsonWriterWhereverTheByteStands) {
  for (const std::string& text : texts_with_every_special_byte()) {
    std::string out;
    append_json_string(out, text);
    EXPECT_EQ(out, nlohmann::json(text).dump()) << text;
  }
}

TEST(JsonString, ReadsBackQuicklyWhereverTheByteStands) {
  for (const std::string& text : texts_with_every_special_byte()) {
    RegisteredKeyRecord record = testing::sample_record("1");
    record.memo = text;
    const auto read = read_key_store_quickly(*write_key_store_json({record}));
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(read->keys.front().memo, text);
  }
}

}  // namespace
}  // namespace zo::ledger
