/*
 * Turns a JSON text into a DOM and reads its objects as records, with failures placed by line and
 * column. Document::read has the DOM built and turns a fault into its parts, which parse joins
 * into one message. A RecordReader getter looks its member up, checks the type, and on failure
 * hands a pointer to the document, which finds the place in the text. A reader holds bare pointers
 * to its document and value, so both must stay alive and in place while it is used.
 */
#include "support/strict_json.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "qvd/json.hpp"
#include "support/strict_json_dom_builder.hpp"
#include "support/strict_json_locator.hpp"

namespace zo::strict_json {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string expected_unsigned(std::uint64_t max) {
  return fmt::format("an integer from 0 to {}", max);
}

ParseFault fault_at(std::string_view text, std::size_t offset, std::string_view description) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t last_break = before.rfind('\n');
  const std::size_t column = last_break == std::string_view::npos ? before.size() : before.size() - last_break - 1;
  return ParseFault{std::string(description), line, column};
}

std::string described(const ParseFault& fault) {
  return fmt::format("{} at line {} column {}", fault.description, fault.line, fault.column);
}

}  // namespace

std::string describe_at(std::string_view text, std::size_t offset, std::string_view description) {
  return described(fault_at(text, offset, description));
}

template <class JsonType>
std::string_view kind_name(const JsonType& value) {
  switch (value.type()) {
    case JsonType::value_t::null:
      return "null";
    case JsonType::value_t::boolean:
      return "boolean";
    // Both storage forms of an integer get one name, because which of them is used says nothing a
    // user would see in the text.
    case JsonType::value_t::number_integer:
    case JsonType::value_t::number_unsigned:
      return "integer";
    case JsonType::value_t::number_float:
      return "floating-point number";
    case JsonType::value_t::string:
      return "string";
    case JsonType::value_t::array:
      return "array";
    case JsonType::value_t::object:
      return "object";
    case JsonType::value_t::binary:
      return "byte string";
    // Ends in "nothing", the word wrong_type also uses for a member that is not there.
    case JsonType::value_t::discarded:
      break;
  }
  return "nothing";
}

template <class JsonType>
std::variant<Document<JsonType>, ParseFault> Document<JsonType>::read(std::string_view text, std::size_t max_depth) {
  if (text.starts_with(kByteOrderMark)) return fault_at(text, 1, "unexpected byte-order mark");
  // A caller can only lower the bound. The Locator also stops beyond kMaxDepth, so values in a
  // deeper DOM could not be placed.
  max_depth = std::min(max_depth, kMaxDepth);
  auto built = build_dom<JsonType>(text, max_depth);
  if (auto* fault = std::get_if<DomFault>(&built)) {
    if (fault->kind == DomFault::Kind::too_deep) {
      // This fault carries no offset, so the text is scanned for it; the scan must get the same
      // lowered bound as the build, or it would stop at another bracket or at none.
      return fault_at(text, locate_too_deep(text, max_depth), "recursion limit exceeded");
    }
    return fault_at(text, fault->offset, fault->reason);
  }
  auto& dom = std::get<BuiltDom<JsonType>>(built);
  return Document(text, std::move(dom.root), std::move(dom.repeated));
}

template <class JsonType>
qvd::Result<Document<JsonType>> Document<JsonType>::parse(std::string_view text, std::size_t max_depth) {
  auto read_text = read(text, max_depth);
  if (auto* fault = std::get_if<ParseFault>(&read_text)) {
    return qvd::fail(described(*fault));
  }
  // Moved out of the variant, so the whole DOM is not copied.
  return std::get<Document>(std::move(read_text));
}

template <class JsonType>
Document<JsonType> Document<JsonType>::without_text(JsonType root) {
  // The absent text, not an empty one, is what makes the failure methods leave out the position.
  return Document(std::nullopt, std::move(root), {});
}

template <class JsonType>
qvd::Failure Document<JsonType>::fail_after(const Pointer& at, std::string_view description) const {
  if (!text_) return qvd::fail(std::string(description));
  // A pointer that names no value in the text places the failure at the end of the text.
  return qvd::fail(describe_at(*text_, locate_end_of_value(*text_, at), description));
}

template <class JsonType>
qvd::Failure Document<JsonType>::fail_repeated(const Pointer& object, std::string_view name) const {
  const std::string description = fmt::format("duplicate field `{}`", name);
  if (!text_) return qvd::fail(description);
  const std::size_t offset = locate_repeated_name(*text_, object, name);
  return qvd::fail(describe_at(*text_, offset, description));
}

// `at` must be the pointer of `value` within `doc`: it is compared with the pointers noted while
// parsing, and every later failure of the reader is placed by it. The type is checked first
// because the member lookups need an object.
template <class JsonType>
qvd::Result<RecordReader<JsonType>> RecordReader<JsonType>::open(const Document<JsonType>& doc, const JsonType& value,
                                                                 Pointer at, std::string_view expected,
                                                                 std::initializer_list<std::string_view> members) {
  if (!value.is_object()) {
    return doc.fail_after(at, fmt::format("invalid type: {}, expected {}", kind_name(value), expected));
  }
  if (!doc.repeated().empty()) {
    const std::string object = at.to_string();
    for (const RepeatedMember& repeated : doc.repeated()) {
      // The name is compared before the pointer is written out, which is the dearer test. With
      // members "no" and "name", an object giving "no" twice is refused, while one giving "x"
      // twice passes. Pointers compare in escaped form, so a member "a/b" ("/a~1b") is not
      // mistaken for b inside a ("/a/b").
      if (std::find(members.begin(), members.end(), repeated.name) != members.end() &&
          repeated.object.to_string() == object) {
        return doc.fail_repeated(at, repeated.name);
      }
    }
  }
  return RecordReader(doc, value, std::move(at));
}

// The pointer leads into the DOM itself and holds only while the object there is unchanged.
template <class JsonType>
const JsonType* RecordReader<JsonType>::find(std::string_view name) const {
  const auto member = value_->find(name);
  return member == value_->end() ? nullptr : &*member;
}

template <class JsonType>
qvd::Failure RecordReader<JsonType>::missing(std::string_view name) const {
  return doc_->fail_after(at_, fmt::format("missing field `{}`", name));
}

template <class JsonType>
qvd::Failure RecordReader<JsonType>::wrong_type(std::string_view name, std::string_view expected) const {
  const JsonType* value = find(name);
  const std::string_view kind = value == nullptr ? std::string_view("nothing") : kind_name(*value);
  return doc_->fail_after(path(name), fmt::format("invalid type: {}, expected {}", kind, expected));
}

template <class JsonType>
qvd::Result<std::string> RecordReader<JsonType>::text(std::string_view name) const {
  const JsonType* value = find(name);
  if (value == nullptr) return missing(name);
  // Must come before get_ref, which throws when the value is of another type.
  if (!value->is_string()) return wrong_type(name, "a string");
  return value->template get_ref<const std::string&>();
}

template <class JsonType>
qvd::Result<std::string> RecordReader<JsonType>::text_or(std::string_view name, std::string_view fallback) const {
  const JsonType* value = find(name);
  if (value == nullptr) return std::string(fallback);
  if (!value->is_string()) return wrong_type(name, "a string");
  return value->template get_ref<const std::string&>();
}

template <class JsonType>
qvd::Result<std::optional<std::string>> RecordReader<JsonType>::optional_text(std::string_view name) const {
  const JsonType* value = find(name);
  // Null counts as absent here, whereas text_or would find it and refuse it as a wrong type.
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return wrong_type(name, "a string or null");
  return std::optional<std::string>(value->template get_ref<const std::string&>());
}

// Tells two failures apart: 12.0 is stored as a float and is a wrong type, while -1, or 256 with a
// max of 255, is an integer and falls through to the range failure.
template <class JsonType>
qvd::Result<std::uint64_t> RecordReader<JsonType>::read_unsigned(std::string_view name, const JsonType& value,
                                                                 std::uint64_t max) const {
  const std::string expected = expected_unsigned(max);
  if (!value.is_number_integer()) return wrong_type(name, expected);
  // A parsed text holds a non-negative integer as unsigned; a value built in code may not.
  if (value.is_number_unsigned() || value.template get<std::int64_t>() >= 0) {
    const auto number = value.template get<std::uint64_t>();
    if (number <= max) return number;
  }
  return doc_->fail_after(path(name), "invalid value: integer out of range, expected " + expected);
}

template <class JsonType>
qvd::Result<std::uint64_t> RecordReader<JsonType>::unsigned_integer(std::string_view name, std::uint64_t max) const {
  const JsonType* value = find(name);
  if (value == nullptr) return missing(name);
  return read_unsigned(name, *value, max);
}

template <class JsonType>
qvd::Result<std::optional<std::uint64_t>> RecordReader<JsonType>::optional_unsigned_integer(std::string_view name,
                                                                                            std::uint64_t max) const {
  const JsonType* value = find(name);
  // Settled before read_unsigned, which would report null as a wrong type.
  if (value == nullptr || value->is_null()) return std::optional<std::uint64_t>();
  auto number = read_unsigned(name, *value, max);
  if (!number) return number.failure();
  return std::optional<std::uint64_t>(*number);
}

// The template bodies live in this source file, so other sources can link only against the types
// listed here. A further JSON type needs its lines here and an instantiation of build_dom.
template std::string_view kind_name<qvd::Json>(const qvd::Json&);
template std::string_view kind_name<nlohmann::json>(const nlohmann::json&);
template class Document<qvd::Json>;
template class Document<nlohmann::json>;
template class RecordReader<qvd::Json>;
template class RecordReader<nlohmann::json>;

}  // namespace zo::strict_json
