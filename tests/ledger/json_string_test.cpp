// Texts as JSON strings in the ledger's writer: each byte that must be escaped is escaped as
// nlohmann's writer escapes it, wherever it stands (the writer skips plain text eight bytes at
// a time).

#include "ledger/json_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace zo::ledger {
namespace {

TEST(JsonString, EscapesAsTheJsonWriterWhereverTheByteStands) {
  std::string bytes = "\"\\/\x7F";
  for (char control = 0; control < 0x20; ++control) bytes += control;
  for (const char byte : bytes) {
    for (std::size_t before = 0; before <= 17; ++before) {
      const std::string text = std::string(before, 'a') + byte + "経理 tail";
      std::string out;
      append_json_string(out, text);
      EXPECT_EQ(out, nlohmann::json(text).dump()) << static_cast<int>(byte) << " after " << before;
    }
  }
}

}  // namespace
}  // namespace zo::ledger
