/*
 * Turns a failed read into one line of structured text: a name, then its fields in parentheses or
 * braces. The JSON, CBOR and system forms each choose their fields, while free messages go through
 * debug_quoted, so that a quote or a line break in one cannot upset the form around it. The form
 * for cut-off CBOR is built on the fixed-message form. Nothing is kept between calls.
 */
#include "devtools/error_forms.hpp"

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "qvd/text.hpp"

namespace zo::devtools {
namespace {

// The kinds a file read meets; the others are told by their code and message.
std::string_view os_error_kind(int code) {
  switch (code) {
    case ENOENT:
      return "NotFound";
    case EACCES:
    case EPERM:
      return "PermissionDenied";
    case EISDIR:
      return "IsADirectory";
    case ENOTDIR:
      return "NotADirectory";
    case ENAMETOOLONG:
      return "InvalidFilename";
    case ELOOP:
      return "FilesystemLoop";
    case EINTR:
      return "Interrupted";
    case ENOMEM:
      return "OutOfMemory";
    default:
      return "Uncategorized";
  }
}

}  // namespace

std::string debug_quoted(std::string_view text) {
  const std::string valid = qvd::to_valid_utf8(text);
  std::string out = "\"";
  for (const char c : valid) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string json_error_form(const strict_json::ParseFault& fault) {
  return fmt::format("Error({}, line: {}, column: {})", debug_quoted(fault.description), fault.line, fault.column);
}

std::string cbor_error_form(const qvd::cbor::ReadFailure& failure) {
  switch (failure.fault) {
    case qvd::cbor::ReadFault::truncated:
      return "Io(" + fixed_error_form("UnexpectedEof", "failed to fill whole buffer") + ")";
    case qvd::cbor::ReadFault::too_deep:
      return "RecursionLimitExceeded";
    // Malformed input leaves the switch for the return below, the one form that carries an offset.
    case qvd::cbor::ReadFault::malformed:
      break;
  }
  return fmt::format("Syntax({})", failure.offset);
}

std::string cbor_semantic_form(std::string_view message) {
  return fmt::format("Semantic(None, {})", debug_quoted(message));
}

std::string os_error_form(int code) {
  // The code is written beside the kind because kinds are shared: EACCES and EPERM both read
  // PermissionDenied.
  return fmt::format("Os {{ code: {}, kind: {}, message: {} }}", code, os_error_kind(code),
                     debug_quoted(std::generic_category().message(code)));
}

std::string fixed_error_form(std::string_view kind, std::string_view message) {
  return fmt::format("Error {{ kind: {}, message: {} }}", kind, debug_quoted(message));
}

}  // namespace zo::devtools
