#include "platform/script_hash.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace zo::platform {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from) {
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    if (equals_ignoring_case(text.substr(at, needle.size()), needle)) return at;
  }
  return std::string_view::npos;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The value of the attribute `name` inside one tag's text (between "<script" and ">").
std::optional<std::string_view> attribute_value(std::string_view tag, std::string_view name) {
  for (std::size_t at = find_ignoring_case(tag, name, 0); at != std::string_view::npos;
       at = find_ignoring_case(tag, name, at + 1)) {
    if (at == 0 || !is_blank(tag[at - 1])) continue;
    std::size_t pos = at + name.size();
    while (pos < tag.size() && is_blank(tag[pos])) ++pos;
    if (pos >= tag.size() || tag[pos] != '=') continue;
    ++pos;
    while (pos < tag.size() && is_blank(tag[pos])) ++pos;
    if (pos >= tag.size()) return std::nullopt;
    if (tag[pos] == '"' || tag[pos] == '\'') {
      const std::size_t end = tag.find(tag[pos], pos + 1);
      if (end == std::string_view::npos) return std::nullopt;
      return tag.substr(pos + 1, end - pos - 1);
    }
    std::size_t end = pos;
    while (end < tag.size() && !is_blank(tag[end]) && tag[end] != '>') ++end;
    return tag.substr(pos, end - pos);
  }
  return std::nullopt;
}

std::string root_relative(std::string_view source) {
  if (source.starts_with("./")) source.remove_prefix(1);
  if (source.starts_with('/')) return std::string(source);
  return "/" + std::string(source);
}

}  // namespace

std::optional<std::string> csp_script_hash(std::span<const std::uint8_t> script) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digest_size = 0;
  if (EVP_Digest(script.data(), script.size(), digest.data(), &digest_size, EVP_sha256(), nullptr) != 1) {
    return std::nullopt;
  }
  std::array<unsigned char, 64> base64{};  // 4 * ceil(32 / 3) characters and the terminator
  const int length = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest_size));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), static_cast<std::size_t>(length)) + "'";
}

std::optional<std::string> first_script_path(std::string_view page_html) {
  for (std::size_t open = find_ignoring_case(page_html, "<script", 0); open != std::string_view::npos;
       open = find_ignoring_case(page_html, "<script", open + 1)) {
    const std::size_t close = page_html.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view tag = page_html.substr(open + 7, close - open - 7);
    if (!tag.empty() && !is_blank(tag.front())) continue;  // "<scripts>" or similar
    const std::optional<std::string_view> source = attribute_value(tag, "src");
    if (source && !source->empty()) return root_relative(*source);
  }
  return std::nullopt;
}

}  // namespace zo::platform
