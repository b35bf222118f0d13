// Fuzzes the JWT tool over whole tokens: whatever the text, the tool answers the seven members
// or one of its own failure texts, and never passes invalid UTF-8 on to the page.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "devtools/jwt_parse.hpp"
#include "qvd/text.hpp"

#include "fuzz_check.hpp"

namespace {

bool is_own_failure(const std::string& text) {
  return text.starts_with("JWT は 2 つまたは 3 つのパート") || text.starts_with("ヘッダーの base64url") ||
         text.starts_with("ヘッダー JSON のパース") || text.starts_with("ペイロードの base64url");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const auto parsed = zo::devtools::parse_jwt(token);
  if (!parsed) {
    FUZZ_CHECK(is_own_failure(parsed.error()) && qvd::is_valid_utf8(parsed.error()));
    return 0;
  }
  FUZZ_CHECK(parsed->size() == 7 && (*parsed)["certificates"].is_array());
  // dump() throws on invalid UTF-8: everything answered must be text the page can take.
  FUZZ_CHECK(!parsed->dump().empty());
  return 0;
}
