#pragma once
// Reading the scheme of a URL the way RFC 3986 defines it, for the decisions on navigation
// and on opening URLs outside the program.

#include <optional>
#include <string>
#include <string_view>

namespace zo::platform {

// The scheme in lower case; nothing when the text does not begin with a scheme (a letter, then
// letters, digits, "+", "-" or ".", then ":"), so relative and schemeless texts have none.
std::optional<std::string> url_scheme(std::string_view url);

// Whether the text is not valid UTF-8 or holds a blank, a control character (C0, DEL, C1), a
// space or line separator of any kind (U+00A0, U+3000, U+2028 ...) or a bidirectional
// formatting character (marks, embeddings, overrides, isolates). No URL the program hands on or
// navigates to needs them unescaped; a handler given one may split or misread the URL, and a
// person shown one may read another address than the one that is opened.
bool has_unsafe_url_characters(std::string_view url);

}  // namespace zo::platform
