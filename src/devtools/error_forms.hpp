#pragma once
// The structured forms in which the developer commands write an underlying reader's error
// (the JSON reader's, the CBOR reader's, the system's), and the quoting they share.

#include <string>
#include <string_view>

#include "qvd/cbor/reader.hpp"
#include "support/strict_json.hpp"

namespace zo::devtools {

// The text in double quotes with backslash escapes for the quote, the backslash and controls;
// invalid UTF-8 becomes U+FFFD.
std::string debug_quoted(std::string_view text);

// Error("{description}", line: {line}, column: {column})
std::string json_error_form(const strict_json::ParseFault& fault);

// Io(Error { kind: UnexpectedEof, message: "failed to fill whole buffer" }), Syntax({offset})
// or RecursionLimitExceeded.
std::string cbor_error_form(const qvd::cbor::ReadFailure& failure);
// Semantic(None, "{message}"): a well-formed item the conversion cannot take.
std::string cbor_semantic_form(std::string_view message);

// Os { code: {errno}, kind: {kind}, message: "{strerror}" }
std::string os_error_form(int code);
// Error { kind: {kind}, message: "{message}" }: an error with a fixed message.
std::string fixed_error_form(std::string_view kind, std::string_view message);

}  // namespace zo::devtools
