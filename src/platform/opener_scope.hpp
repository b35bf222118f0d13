#pragma once
// The URLs the page may have opened by the system's handler, and nothing else (no file, ftp,
// data or script URLs, no other programs' schemes):
//   http:// and https:// URLs naming a host, without a user name before it;
//   mailto: and tel: URLs whose query fields, if any, are only "subject" and "body" (no "cc",
//     "bcc" or "attach" a mail program would act on);
// each at most 2,048 characters and free of blanks, control characters, other spaces and
// bidirectional formatting characters. Schemes and field names are compared without regard to
// case, as URLs define them.

#include <cstddef>
#include <optional>
#include <string_view>

namespace zo::platform {

inline constexpr std::size_t kMaxOpenedUrlCharacters = 2048;

enum class UrlRefusal {
  too_long,
  unsafe_characters,
  outside_scope,  // another scheme, or http/https without "//"
  no_host,        // http/https with an empty host or a port that is not a number
  user_name,      // http/https with "@" (a user name) or a backslash before the path
  other_fields,   // mailto/tel with a query field other than subject and body
};

// Why the URL may not be opened, or nothing when it may.
std::optional<UrlRefusal> opener_url_refusal(std::string_view url);

// The reason as the refusal's text says it.
std::string_view url_refusal_reason(UrlRefusal refusal);

}  // namespace zo::platform
