#include "platform/opener_scope.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/url_scheme.hpp"
#include "qvd/text.hpp"

namespace zo::platform {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// ":" and digits (perhaps none), or nothing at all.
bool is_port_or_nothing(std::string_view text) {
  if (text.empty()) return true;
  return text.front() == ':' && std::ranges::all_of(text.substr(1), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// "//" then the authority: a host, perhaps with ":port", and nothing of a user. A user name
// ("https://bank.example@evil.example/") makes a URL look as if it led elsewhere, and so does
// a backslash, which browsers read as "/" and other programs as part of the authority.
std::optional<UrlRefusal> web_refusal(std::string_view after_scheme) {
  if (!after_scheme.starts_with("//")) return UrlRefusal::outside_scope;
  after_scheme.remove_prefix(2);
  const std::string_view authority = after_scheme.substr(0, after_scheme.find_first_of("/?#"));
  if (authority.find_first_of("@\\") != std::string_view::npos) return UrlRefusal::user_name;
  // An IPv6 address in brackets holds colons of its own.
  const std::size_t host_end = authority.starts_with('[') ? authority.find(']') + 1 : authority.find(':');
  const std::string_view host = authority.substr(0, host_end);
  const std::string_view port = host_end < authority.size() ? authority.substr(host_end) : std::string_view();
  if (host.empty() || host == "[]" || !is_port_or_nothing(port)) return UrlRefusal::no_host;
  return std::nullopt;
}

// Only "subject=..." and "body=..." fields after the "?", if there is one.
std::optional<UrlRefusal> message_refusal(std::string_view after_scheme) {
  const std::size_t question = after_scheme.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view fields = after_scheme.substr(question + 1);
  while (true) {
    const std::size_t ampersand = fields.find('&');
    const std::string_view field = fields.substr(0, ampersand);
    const std::size_t equals = field.find('=');
    const std::string_view name = field.substr(0, equals);
    if (equals == std::string_view::npos || !(equals_ignoring_case(name, "subject") || equals_ignoring_case(name, "body"))) {
      return UrlRefusal::other_fields;
    }
    if (ampersand == std::string_view::npos) return std::nullopt;
    fields.remove_prefix(ampersand + 1);
  }
}

}  // namespace

std::optional<UrlRefusal> opener_url_refusal(std::string_view url) {
  if (qvd::first_characters(url, kMaxOpenedUrlCharacters).size() < url.size()) return UrlRefusal::too_long;
  if (has_unsafe_url_characters(url)) return UrlRefusal::unsafe_characters;
  const std::optional<std::string> scheme = url_scheme(url);
  if (!scheme) return UrlRefusal::outside_scope;
  const std::string_view after_scheme = url.substr(scheme->size() + 1);
  if (scheme == "http" || scheme == "https") return web_refusal(after_scheme);
  if (scheme == "mailto" || scheme == "tel") return message_refusal(after_scheme);
  return UrlRefusal::outside_scope;
}

std::string_view url_refusal_reason(UrlRefusal refusal) {
  switch (refusal) {
    case UrlRefusal::too_long: return "longer than 2048 characters";
    case UrlRefusal::unsafe_characters: return "it holds blanks, control characters or bidirectional formatting characters";
    case UrlRefusal::outside_scope: return "only mailto:, tel:, http:// and https:// URLs are opened";
    case UrlRefusal::no_host: return "an http:// or https:// URL must name a host";
    case UrlRefusal::user_name: return "a user name (\"@\") or a backslash in the host part is not accepted";
    case UrlRefusal::other_fields: return "only the subject and body fields are accepted";
  }
  return "";
}

}  // namespace zo::platform
