#include "platform/asset_table.hpp"
#include "platform/asset_request.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zo::platform {
namespace {

std::vector<std::uint8_t> brotli(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// A table like the generated one, over files held by the fixture.
class AssetTableTest : public testing::Test {
 protected:
  const std::string page_ = "<!doctype html><div id=\"app\"></div>";
  const std::string script_ = std::string(5000, 'x') + "console.log('ok')";
  const std::string empty_;
  const std::vector<std::uint8_t> page_bytes_ = brotli(page_);
  const std::vector<std::uint8_t> script_bytes_ = brotli(script_);
  const std::vector<std::uint8_t> empty_bytes_ = brotli(empty_);
  const std::vector<Asset> assets_{
      {"/assets/index-abc.js", "text/javascript", script_bytes_, script_.size()},
      {"/empty.txt", "text/plain", empty_bytes_, 0},
      {"/index.html", "text/html", page_bytes_, page_.size()},
  };
  const AssetTable table_{assets_, "'sha256-x'"};
};

struct ResolveCase {
  std::string_view request;
  std::string_view served;  // empty: 404
};

TEST_F(AssetTableTest, ServesFilesAndFallsBackToThePageOnlyForRoutes) {
  constexpr ResolveCase kCases[] = {
      {"/index.html", "/index.html"},
      {"/assets/index-abc.js", "/assets/index-abc.js"},
      // Paths without an extension are the single-page application's routes.
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/settings", "/index.html"},
      {"/ledger/records", "/index.html"},
      {"/assets.v2/route", "/index.html"},
      // A missing file stays missing: a script or image must not come back as the page.
      {"/assets/index-old.js", ""},
      {"/favicon.ico", ""},
      {"/ledger/records.json", ""},
      // Lookups are exact.
      {"/INDEX.HTML", ""},
      {"/index.html/", "/index.html"},
      {"index.html", ""},
  };
  for (const ResolveCase& c : kCases) {
    const Asset* asset = resolve_asset(table_, c.request);
    if (c.served.empty()) {
      EXPECT_EQ(asset, nullptr) << c.request;
    } else {
      ASSERT_NE(asset, nullptr) << c.request;
      EXPECT_EQ(asset->path, c.served) << c.request;
    }
  }
}

TEST_F(AssetTableTest, FindsOnlyExactPaths) {
  ASSERT_NE(find_asset(table_, "/index.html"), nullptr);
  EXPECT_EQ(find_asset(table_, "/index.html")->content_type, "text/html");
  EXPECT_EQ(find_asset(table_, "/settings"), nullptr);
}

TEST_F(AssetTableTest, DecompressesToTheOriginalBytes) {
  for (const Asset& asset : assets_) {
    const std::optional<std::string> bytes = decompress_asset(asset);
    ASSERT_TRUE(bytes.has_value()) << asset.path;
    EXPECT_EQ(bytes->size(), asset.size) << asset.path;
  }
  EXPECT_EQ(decompress_asset(assets_[0]), script_);
  EXPECT_EQ(decompress_asset(assets_[2]), page_);
}

TEST_F(AssetTableTest, RefusesStoredBytesThatDoNotMatchTheRecordedSize) {
  const Asset shorter{"/index.html", "text/html", page_bytes_, page_.size() + 1};
  const Asset longer{"/index.html", "text/html", page_bytes_, page_.size() - 1};
  EXPECT_EQ(decompress_asset(shorter), std::nullopt);
  EXPECT_EQ(decompress_asset(longer), std::nullopt);
}

TEST_F(AssetTableTest, RefusesDamagedStoredBytes) {
  std::vector<std::uint8_t> damaged = script_bytes_;
  damaged.resize(damaged.size() / 2);
  const Asset truncated{"/assets/index-abc.js", "text/javascript", damaged, script_.size()};
  EXPECT_EQ(decompress_asset(truncated), std::nullopt);

  const std::vector<std::uint8_t> garbage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const Asset not_brotli{"/x.js", "text/javascript", garbage, 10};
  EXPECT_EQ(decompress_asset(not_brotli), std::nullopt);
}

struct RequestCase {
  std::string_view uri;
  const char* path;
  int status;
  std::string_view content_type;
};

TEST_F(AssetTableTest, AnswersRequestsOnTheProgramsOwnAddressOnly) {
  const RequestCase kCases[] = {
      {"zevrin://app/index.html", "/index.html", 200, "text/html"},
      {"zevrin://app/assets/index-abc.js", "/assets/index-abc.js", 200, "text/javascript"},
      {"zevrin://app/settings", "/settings", 200, "text/html"},
      // The path arrives percent-encoded.
      {"zevrin://app/assets/index%2Dabc.js", "/assets/index%2Dabc.js", 200, "text/javascript"},
      {"zevrin://app/empty.txt", "/empty.txt", 200, "text/plain"},
      {"zevrin://app/favicon.ico", "/favicon.ico", 404, "text/plain"},
      // An escaped NUL names no file.
      {"zevrin://app/index.html%00.js", "/index.html%00.js", 404, "text/plain"},
      {"zevrin://app", "", 200, "text/html"},
      {"zevrin://other/index.html", "/index.html", 404, "text/plain"},
      {"https://app/index.html", "/index.html", 404, "text/plain"},
  };
  for (const RequestCase& c : kCases) {
    const AssetAnswer answer = answer_asset_request(table_, c.uri, c.path);
    EXPECT_EQ(answer.status, c.status) << c.uri;
    EXPECT_EQ(answer.content_type, c.content_type) << c.uri;
  }
  EXPECT_EQ(answer_asset_request(table_, "zevrin://app/", "/").bytes, page_);
  EXPECT_EQ(answer_asset_request(table_, "zevrin://app/x", "/x").bytes, page_);
}

TEST_F(AssetTableTest, AnswersADamagedEntryWithAServerError) {
  const std::vector<std::uint8_t> garbage{0xFF, 0xFF, 0xFF};
  const std::vector<Asset> assets{{"/index.html", "text/html", garbage, 10}};
  const AssetAnswer answer = answer_asset_request(AssetTable{assets, ""}, "zevrin://app/", "/");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.bytes, "The embedded file is damaged");
}

}  // namespace
}  // namespace zo::platform
