// The saved file's bytes arrive as Base64; only the canonical standard form is accepted, so a
// text is either exactly what the web view's encoder wrote or refused.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/base64.hpp"

namespace zo::support {
namespace {

struct DecodeCase {
  std::string text;
  std::optional<std::string> bytes;  // nothing: refused
};

class CanonicalBase64Test : public ::testing::TestWithParam<DecodeCase> {};

// The size is told from the text alone, before decoding, and is exact for every accepted text.
TEST_P(CanonicalBase64Test, DecodesOnlyTheCanonicalForm) {
  const DecodeCase& c = GetParam();
  const auto decoded = decode_canonical_base64(c.text);
  ASSERT_EQ(decoded.has_value(), c.bytes.has_value()) << c.text;
  if (decoded) {
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes) << c.text;
    EXPECT_EQ(canonical_base64_decoded_size(c.text), decoded->size()) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CanonicalBase64Test,
    ::testing::Values(DecodeCase{"", std::string()},
                      DecodeCase{"Zg==", "f"},
                      DecodeCase{"Zm8=", "fo"},
                      DecodeCase{"Zm9v", "foo"},
                      DecodeCase{"Zm9vYmFy", "foobar"},
                      DecodeCase{"+/8=", std::string("\xfb\xff", 2)},
                      DecodeCase{"AAEC/w==", std::string("\x00\x01\x02\xff", 4)},
                      // closing "=" left out, or too few of them
                      DecodeCase{"Zg", std::nullopt},
                      DecodeCase{"Zg=", std::nullopt},
                      DecodeCase{"Zm8", std::nullopt},
                      // unused bits not zero
                      DecodeCase{"Zh==", std::nullopt},
                      DecodeCase{"Zm9=", std::nullopt},
                      // blanks, line breaks, the URL-safe alphabet
                      DecodeCase{"Zm9v\nYmFy", std::nullopt},
                      DecodeCase{"Zm9vYmFy\n", std::nullopt},
                      DecodeCase{"Zm 9v", std::nullopt},
                      DecodeCase{"-_8=", std::nullopt},
                      // "=" anywhere but at the end, or too many
                      DecodeCase{"Zg==Zg==", std::nullopt},
                      DecodeCase{"Z===", std::nullopt},
                      DecodeCase{"====", std::nullopt},
                      DecodeCase{"Zm9v====", std::nullopt},
                      DecodeCase{"Z=9v", std::nullopt}));

}  // namespace
}  // namespace zo::support
