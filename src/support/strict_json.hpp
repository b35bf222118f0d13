#pragma once
// Strict reading of JSON files and records that come from outside (the metadata files, the
// ledger files, backups). nlohmann's own parser keeps the last of two members of the same name
// and silently skips a UTF-8 byte-order mark; here both are seen, and every failure names where
// in the text it lies:
//   "{description} at line {line} column {column}"
// (lines from 1, columns in bytes from 1, the position just after the offending token).
//
// A text is parsed once into a DOM, as fast as nlohmann's own parser; members given twice are
// only noted, because whether that is an error depends on the object: a record refuses a
// repeated member it knows, a map keeps the later value. Positions are not kept while parsing:
// a failure finds its position by reading the text again, so only failures pay for them.
//
// Reading a record:
//   auto doc = strict_json::Document<nlohmann::json>::parse(text);      // text must outlive doc
//   if (!doc) return doc.failure();
//   auto record = strict_json::RecordReader<nlohmann::json>::open(
//       *doc, doc->root(), strict_json::Pointer(), "struct Cache", {"no", "name"});
//   if (!record) return record.failure();
//   auto no = record->unsigned_integer("no");                          // required, 0 to 2^64-1
//   auto name = record->text_or("name", "");                           // may be missing, null refused

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvd/result.hpp"

namespace zo::strict_json {

using Pointer = nlohmann::json_pointer<std::string>;

// Nesting deeper than this is refused ("recursion limit exceeded"), so a hostile file cannot
// make the readers (or the destruction of the DOM) recurse without bound. A reader may bound
// its own files lower.
inline constexpr std::size_t kMaxDepth = 128;

// A member that one object gave more than once; the DOM holds the last value.
struct RepeatedMember {
  Pointer object;
  std::string name;
};

// "{description} at line {line} column {column}" for the byte `offset` of `text` (the number of
// bytes read when the problem showed).
std::string describe_at(std::string_view text, std::size_t offset, std::string_view description);

// Why and where a text was refused, for a reader that writes the place in a form of its own.
struct ParseFault {
  std::string description;
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // in bytes, as describe_at counts them
};

// "null", "boolean", "integer", "floating-point number", "string", "array" or "object".
template <class JsonType>
std::string_view kind_name(const JsonType& value);

// One JSON text read whole. Refused: a byte-order mark, malformed JSON (invalid UTF-8 in a
// string included), nesting deeper than `max_depth` (at most kMaxDepth), and anything but space,
// tab, carriage return and line feed after the value. Instantiated for qvd::Json (members in
// text order) and nlohmann::json (members sorted by name, faster lookups in large objects).
template <class JsonType>
class Document {
 public:
  // The view is kept for placing failures: `text` must outlive the document.
  static qvd::Result<Document> parse(std::string_view text, std::size_t max_depth = kMaxDepth);
  // The same, with the refusal as its parts.
  static std::variant<Document, ParseFault> read(std::string_view text, std::size_t max_depth = kMaxDepth);
  // A value that came already parsed (a command's argument), read by the same records: there is
  // no text to place a failure in, so failures are the bare descriptions, and no repeated
  // member can be seen any more.
  static Document without_text(JsonType root);

  const JsonType& root() const { return root_; }
  JsonType& root() { return root_; }
  std::string_view text() const { return text_.value_or(std::string_view()); }
  // In text order; usually empty.
  const std::vector<RepeatedMember>& repeated() const { return repeated_; }

  // `description` placed just after the value at `at` (or after the object when `at` names
  // one), for type errors and missing members.
  qvd::Failure fail_after(const Pointer& at, std::string_view description) const;
  // "duplicate field `{name}`" placed just after the second occurrence of the name in the object
  // at `object`.
  qvd::Failure fail_repeated(const Pointer& object, std::string_view name) const;

 private:
  Document(std::optional<std::string_view> text, JsonType root, std::vector<RepeatedMember> repeated)
      : text_(text), root_(std::move(root)), repeated_(std::move(repeated)) {}

  std::optional<std::string_view> text_;
  JsonType root_;
  std::vector<RepeatedMember> repeated_;
};

// One JSON object of a document read as a record: its known members by exact name, each at
// most once; other members are skipped whatever they hold (also when repeated).
template <class JsonType>
class RecordReader {
 public:
  // Fails when the value is no object ("invalid type: {kind}, expected {expected}") or repeats
  // one of `members`.
  static qvd::Result<RecordReader> open(const Document<JsonType>& doc, const JsonType& value, Pointer at,
                                        std::string_view expected, std::initializer_list<std::string_view> members);

  // The member's value, or nullptr when it is missing.
  const JsonType* find(std::string_view name) const;
  Pointer path(std::string_view name) const { return at_ / std::string(name); }
  const Document<JsonType>& document() const { return *doc_; }

  // "missing field `{name}`", placed after the object.
  qvd::Failure missing(std::string_view name) const;
  // "invalid type: {kind}, expected {expected}", placed after the member's value.
  qvd::Failure wrong_type(std::string_view name, std::string_view expected) const;

  // Required text.
  qvd::Result<std::string> text(std::string_view name) const;
  // A text that may be missing (then `fallback`); null is refused.
  qvd::Result<std::string> text_or(std::string_view name, std::string_view fallback) const;
  // A text, or none when missing or null.
  qvd::Result<std::optional<std::string>> optional_text(std::string_view name) const;
  // Required integer from 0 to `max`; a fraction (12.0 too) is of the wrong type.
  qvd::Result<std::uint64_t> unsigned_integer(std::string_view name, std::uint64_t max = UINT64_MAX) const;
  // The same, or none when missing or null.
  qvd::Result<std::optional<std::uint64_t>> optional_unsigned_integer(std::string_view name,
                                                                      std::uint64_t max = UINT64_MAX) const;

 private:
  RecordReader(const Document<JsonType>& doc, const JsonType& value, Pointer at)
      : doc_(&doc), value_(&value), at_(std::move(at)) {}
  qvd::Result<std::uint64_t> read_unsigned(std::string_view name, const JsonType& value, std::uint64_t max) const;

  const Document<JsonType>* doc_;
  const JsonType* value_;
  Pointer at_;
};

}  // namespace zo::strict_json
