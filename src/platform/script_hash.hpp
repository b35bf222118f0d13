#pragma once
// The asset table's script hash: the form a content security policy uses to allow one script,
// a single-quoted "sha256-" followed by the standard Base64 of the script's SHA-256 digest.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zo::platform {

// Nothing when OpenSSL cannot hash: a policy naming the digest of nothing would block the page.
std::optional<std::string> csp_script_hash(std::span<const std::uint8_t> script);

// The URL path ("/assets/index-….js") of the first external script that a built page loads,
// from the page's own text; nothing when the page loads no script. Relative forms ("./x",
// "x") are taken relative to the page at the root.
std::optional<std::string> first_script_path(std::string_view page_html);

}  // namespace zo::platform
