#include "platform/script_hash.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace zo::platform {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct HashCase {
  std::string_view script;
  std::string_view hash;
};

TEST(ScriptHash, IsTheQuotedBase64OfTheScriptsSha256) {
  // Digests from the SHA-256 test vectors (FIPS 180-2), written in standard Base64.
  constexpr HashCase kCases[] = {
      {"", "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
      {"abc", "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "'sha256-JI1qYdIGOLjlwCaTDD5gOaM85Flk/yFn9uzt1BnbBsE='"},
  };
  for (const HashCase& c : kCases) {
    EXPECT_EQ(csp_script_hash(bytes_of(c.script)), c.hash) << c.script;
  }
}

TEST(ScriptHash, HasTheFormAPolicyAccepts) {
  const std::string hash = csp_script_hash(bytes_of("console.log('x')")).value();
  // 32 bytes are 44 Base64 characters with one padding sign.
  EXPECT_TRUE(std::regex_match(hash, std::regex("'sha256-[A-Za-z0-9+/]{43}='"))) << hash;
}

struct PageCase {
  std::string_view html;
  std::optional<std::string_view> script;
};

// With only FIPS implementations allowed and no FIPS provider loaded OpenSSL has no SHA-256.
TEST(ScriptHash, IsNothingWhenOpenSslCannotHash) {
  ASSERT_EQ(EVP_default_properties_enable_fips(nullptr, 1), 1);
  const auto hash = csp_script_hash(bytes_of("console.log('x')"));
  EVP_default_properties_enable_fips(nullptr, 0);
  EXPECT_EQ(hash, std::nullopt);
}

TEST(ScriptHash, FindsTheScriptABuiltPageLoads) {
  const PageCase kCases[] = {
      {R"(<script type="module" crossorigin src="./assets/index-Bc5M3Sxa.js"></script>)", "/assets/index-Bc5M3Sxa.js"},
      {R"(<script type="module" crossorigin src="/assets/index-A.js"></script>)", "/assets/index-A.js"},
      {R"(<script src='assets/index-B.js'></script>)", "/assets/index-B.js"},
      {R"(<SCRIPT TYPE=module SRC=./assets/index-C.js></SCRIPT>)", "/assets/index-C.js"},
      {"<script\n  type=\"module\"\n  src = \"./a.js\"></script>", "/a.js"},
      // Attributes whose names merely end in "src" are not the source.
      {R"(<script data-src="./wrong.js" src="./right.js"></script>)", "/right.js"},
      // The first script with a source wins; inline scripts have none.
      {R"(<script>var x = 1;</script><script src="./second.js"></script>)", "/second.js"},
      {R"(<link rel="modulepreload" href="./x.js"><script src="./first.js"></script><script src="./later.js"></script>)",
       "/first.js"},
      {R"(<scripts src="./not-a-script.js"></scripts>)", std::nullopt},
      {R"(<div id="app"></div>)", std::nullopt},
      {R"(<script src=""></script>)", std::nullopt},
      {"", std::nullopt},
  };
  for (const PageCase& c : kCases) {
    const std::optional<std::string> found = first_script_path(c.html);
    if (c.script) {
      ASSERT_TRUE(found.has_value()) << c.html;
      EXPECT_EQ(*found, *c.script) << c.html;
    } else {
      EXPECT_EQ(found, std::nullopt) << c.html;
    }
  }
}

}  // namespace
}  // namespace zo::platform
