#include "asset_collection.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/content_type.hpp"
#include "platform/script_hash.hpp"

namespace embed {
namespace {

bool is_text(std::string_view content_type) {
  return content_type.starts_with("text/") || content_type == "application/json" ||
         content_type == "image/svg+xml" || content_type == "application/manifest+json";
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes, bool text) {
  std::vector<std::uint8_t> compressed(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t compressed_size = compressed.size();
  const BrotliEncoderMode mode = text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC;
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode, bytes.size(), bytes.data(),
                             &compressed_size, compressed.data())) {
    return {};
  }
  compressed.resize(compressed_size);
  return compressed;
}

// "/assets/x.js" for dist/assets/x.js, with forward slashes whatever the system's separator.
std::string url_path(const std::filesystem::path& dist, const std::filesystem::path& file) {
  return "/" + std::filesystem::relative(file, dist).generic_string();
}

const CollectedAsset* find(const std::vector<CollectedAsset>& assets, std::string_view path) {
  const auto found = std::ranges::find(assets, path, &CollectedAsset::path);
  return found == assets.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<AssetCollection> collect_assets(const std::filesystem::path& dist, std::string& error) {
  std::error_code walk_error;
  std::filesystem::recursive_directory_iterator walk(dist, walk_error);
  if (walk_error) {
    error = "cannot read the front-end build folder " + dist.string() + ": " + walk_error.message();
    return std::nullopt;
  }
  AssetCollection collection;
  std::string page_html;
  std::vector<std::uint8_t> script;
  for (const std::filesystem::directory_entry& entry : walk) {
    if (!entry.is_regular_file()) continue;
    std::optional<std::vector<std::uint8_t>> bytes = read_file(entry.path());
    if (!bytes) {
      error = "cannot read " + entry.path().string();
      return std::nullopt;
    }
    CollectedAsset asset;
    asset.path = url_path(dist, entry.path());
    asset.content_type = std::string(zo::platform::content_type_for_path(asset.path));
    asset.size = bytes->size();
    asset.compressed = compress(*bytes, is_text(asset.content_type));
    if (asset.compressed.empty()) {
      error = "cannot compress " + entry.path().string();
      return std::nullopt;
    }
    if (asset.path == "/index.html") page_html.assign(bytes->begin(), bytes->end());
    collection.assets.push_back(std::move(asset));
  }
  std::ranges::sort(collection.assets, {}, &CollectedAsset::path);

  if (!find(collection.assets, "/index.html")) {
    error = "no index.html in " + dist.string() + " (has the front end been built?)";
    return std::nullopt;
  }
  const std::optional<std::string> script_path = zo::platform::first_script_path(page_html);
  if (!script_path) {
    error = "index.html in " + dist.string() + " loads no script";
    return std::nullopt;
  }
  if (!find(collection.assets, *script_path)) {
    error = "the script " + *script_path + " that index.html loads is not in " + dist.string();
    return std::nullopt;
  }
  const std::optional<std::vector<std::uint8_t>> script_bytes = read_file(dist / script_path->substr(1));
  if (!script_bytes) {
    error = "cannot read " + *script_path;
    return std::nullopt;
  }
  std::optional<std::string> script_hash = zo::platform::csp_script_hash(*script_bytes);
  if (!script_hash) {
    error = "cannot hash " + *script_path;
    return std::nullopt;
  }
  collection.script_hash = std::move(*script_hash);
  return collection;
}

}  // namespace embed
