#pragma once
// Text from keys, users and downloads is not trusted to be UTF-8, and people put all kinds of
// white space around what they type. These helpers serve the core and the application alike.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qvd {

// Well-formed means no overlong forms, no surrogates, nothing above U+10FFFF and no sequence
// cut short. Answers the index of the first byte that breaks that, or nullopt.
std::optional<std::size_t> find_invalid_utf8(std::string_view text);
bool is_valid_utf8(std::string_view text);
// Every byte sequence that is not well-formed UTF-8 becomes U+FFFD.
std::string to_valid_utf8(std::string_view text);

// The text without leading and trailing Unicode White_Space characters (U+3000 among them, so
// a PIN typed with an ideographic space is trimmed like one typed with a blank). Text that is
// not valid UTF-8 is only trimmed up to the first invalid sequence on each side.
std::string_view trim_white_space(std::string_view text);
// Whether the character has the Unicode White_Space property (the characters trimmed above).
bool is_white_space(char32_t character);

// The first `count` characters of UTF-8 text; a character is counted at its lead byte, so a
// cut never splits one.
std::string_view first_characters(std::string_view text, std::size_t count);

// Outside text made safe for one log line or error text: invalid UTF-8 becomes U+FFFD, and C0
// controls, DEL and C1 controls become visible escapes ("\n", "\r", "\t", "\x00", "\u0085"),
// so a NUL or a line break from a page, a key or a file cannot cut or forge a line.
std::string escape_control_characters(std::string_view text);
// Whether the text holds a character escape_control_characters would escape as a control: where
// a path or a name is expected such text is refused, never cut or repaired.
bool has_control_characters(std::string_view text);

// How errors and log lines quote outside text: at most `max_characters` characters, escaped as
// above, with "…" appended when the text was longer. A megabyte-long name is not echoed whole.
inline constexpr std::size_t kQuotedPrefixCharacters = 200;
std::string quoted_prefix(std::string_view text, std::size_t max_characters = kQuotedPrefixCharacters);

}  // namespace qvd
