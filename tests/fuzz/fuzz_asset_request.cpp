// Fuzzes what the program's URI scheme answers: any address and any percent-encoded path
// against a small table like the generated one (the page, a script, a file with a blank in its
// name and one whose stored bytes are damaged).
//
// Only addresses on the program's scheme and host are answered; an answer is always one entry
// of the table, whole: the entry the decoded path names exactly, or the page for a route (a
// last segment without an extension); a damaged entry is a server error; anything else is the
// plain 404.
//
// Input: the address, a NUL, then the path. Without a NUL the whole input is the path, asked
// for on the program's own address.

#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset_request.hpp"
#include "platform/navigation_policy.hpp"

#include "fuzz_check.hpp"

namespace {

using zo::platform::Asset;
using zo::platform::AssetTable;

struct StoredFile {
  std::string path;
  std::string content_type;
  std::string text;
  std::vector<std::uint8_t> compressed;
};

std::vector<std::uint8_t> brotli(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  FUZZ_CHECK(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                   reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

const std::vector<StoredFile>& stored_files() {
  static const std::vector<StoredFile> files = [] {
    std::vector<StoredFile> made{
        {"/index.html", "text/html", "<!doctype html><div id=\"app\"></div>", {}},
        {"/assets/index-abc.js", "text/javascript", "console.log('ok')", {}},
        {"/assets/a b.css", "text/css", "body{}", {}},
        {"/fonts/damaged.woff2", "font/woff2", "not stored whole", {}},
    };
    for (StoredFile& file : made) file.compressed = brotli(file.text);
    made.back().compressed.resize(made.back().compressed.size() / 2);
    return made;
  }();
  return files;
}

const AssetTable& table() {
  static const std::vector<Asset> assets = [] {
    std::vector<Asset> made;
    for (const StoredFile& file : stored_files()) made.push_back({file.path, file.content_type, file.compressed, file.text.size()});
    return made;
  }();
  static const AssetTable made{assets, "'sha256-x'"};
  return made;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// "zevrin://app", in any case, then the end, a path, a query or a fragment.
bool names_program_address(std::string_view uri) {
  constexpr std::string_view kAddress = "zevrin://app";
  if (uri.size() < kAddress.size() || !equals_ignoring_case(uri.substr(0, kAddress.size()), kAddress)) return false;
  return uri.size() == kAddress.size() || std::string_view("/?#").find(uri[kAddress.size()]) != std::string_view::npos;
}

bool is_route(std::string_view path) { return path.substr(path.find_last_of('/') + 1).find('.') == std::string_view::npos; }

void check_answer(std::string_view uri, const std::string& path) {
  const zo::platform::AssetAnswer answer = zo::platform::answer_asset_request(table(), uri, path.c_str());
  if (zo::platform::is_app_address(uri)) FUZZ_CHECK(names_program_address(uri));
  if (answer.status == 404) {
    FUZZ_CHECK(answer.content_type == "text/plain" && answer.bytes == "Not found");
    return;
  }
  FUZZ_CHECK(zo::platform::is_app_address(uri));
  std::unique_ptr<char, decltype(&g_free)> decoded(g_uri_unescape_string(path.c_str(), nullptr), &g_free);
  FUZZ_CHECK(decoded != nullptr);
  const std::string_view asked(decoded.get());
  const StoredFile& page = stored_files().front();
  const auto served = std::ranges::find_if(stored_files(), [&](const StoredFile& file) { return file.path == asked; });
  const StoredFile& expected = served != stored_files().end() ? *served : page;
  FUZZ_CHECK(served != stored_files().end() || is_route(asked));
  if (answer.status == 500) {
    FUZZ_CHECK(&expected == &stored_files().back() && answer.content_type == "text/plain");
    return;
  }
  FUZZ_CHECK(answer.status == 200 && answer.content_type == expected.content_type && answer.bytes == expected.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = input.find('\0');
  if (separator == std::string_view::npos) {
    const std::string path(input);
    check_answer("zevrin://app" + path, path);
  } else {
    // As C strings, the way the web view hands both over.
    check_answer(input.substr(0, separator), std::string(input.substr(separator + 1)).c_str());
  }
  return 0;
}
