#include "qvd/cbor/reader.hpp"

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "cbor/float_form.hpp"
#include "qvd/cbor/major_type.hpp"
#include "qvd/cbor/writer.hpp"
#include "qvd/text.hpp"

namespace qvd::cbor {
namespace {

constexpr std::uint8_t kBreak = 0xff;

// The initial byte and its argument (a value, length, count, tag number, simple value or
// float bits, depending on the major type).
struct Head {
  std::size_t offset = 0;
  std::uint8_t major = 0;
  std::uint8_t info = 0;
  std::uint64_t argument = 0;
  bool indefinite = false;
};

Failure error_at(const std::string& what, std::size_t offset) {
  return fail(what + " at offset " + std::to_string(offset));
}

Failure truncated_at(std::size_t offset, const std::string& detail) {
  return fail("truncated input at offset " + std::to_string(offset) + ": " + detail);
}

const char* argument_kind(std::uint8_t major) {
  switch (major) {
    case kUnsigned:
    case kNegative:
      return "integer";
    case kTag:
      return "tag number";
    default:
      return "length";
  }
}

// The smallest argument that needs the given additional information (24-27); anything below
// fits a shorter head.
std::uint64_t smallest_argument_for(std::uint8_t info) {
  switch (info) {
    case 24:
      return 24;
    case 25:
      return 0x100;
    case 26:
      return 0x10000;
    default:
      return 0x100000000;
  }
}

// CTAP2 canonical key order: the shorter encoding first, then byte-wise.
int compare_canonical(std::span<const std::uint8_t> left, std::span<const std::uint8_t> right) {
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

// What an array or a map holds, for the check of its declared count against the bytes left.
struct Members {
  const char* container;
  const char* name;
  std::size_t min_bytes;  // the fewest bytes one member can take
};
constexpr Members kArrayElements{"array", "elements", 1};
constexpr Members kMapEntries{"map", "entries", 2};

// Checks each key of one map as it is read: canonical order, and no repeats unless allowed.
class MapKeyCheck {
 public:
  explicit MapKeyCheck(const ReadOptions& options) : options_(options) {}

  Result<void> admit(std::span<const std::uint8_t> encoded, const Value& key, std::size_t offset) {
    if (options_.require_canonical) {
      // Canonical keys are sorted, so a repeat can only follow its twin.
      if (has_previous_) {
        const int order = compare_canonical(previous_, encoded);
        if (order > 0) return error_at("map keys not in canonical order", offset);
        if (order == 0 && !options_.allow_duplicate_keys) return error_at("duplicate map key", offset);
      }
      previous_ = encoded;
      has_previous_ = true;
      return {};
    }
    if (options_.allow_duplicate_keys) return {};
    // Compared in canonical form, so 1 and its longer encodings count as the same key.
    if (!seen_.insert(encode(key)).second) return error_at("duplicate map key", offset);
    return {};
  }

 private:
  const ReadOptions& options_;
  std::span<const std::uint8_t> previous_;
  bool has_previous_ = false;
  std::set<Bytes> seen_;
};

// Recursive descent; every array, map and tag checks the depth before it descends, so the stack
// holds at most max_depth nested calls.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> input, const ReadOptions& options) : input_(input), options_(options) {}

  // Why the last read failed, where no fault was recorded: a repeated or misplaced map key.
  ReadFault fault() const { return fault_.value_or(ReadFault::malformed); }
  std::size_t fault_offset() const { return fault_ ? fault_offset_ : position_; }

  Result<Value> read_whole_input() {
    auto value = read_item(0);
    if (value.ok() && position_ != input_.size()) return malformed("trailing bytes", position_);
    return value;
  }

  Result<DecodedItem> read_first_item() {
    auto value = read_item(0);
    if (!value) return value.failure();
    return DecodedItem{std::move(*value), position_};
  }

 private:
  std::size_t remaining() const { return input_.size() - position_; }

  Failure recorded(ReadFault fault, std::size_t offset, Failure failure) {
    fault_ = fault;
    fault_offset_ = offset;
    return failure;
  }
  Failure malformed(const std::string& what, std::size_t offset) {
    return recorded(ReadFault::malformed, offset, error_at(what, offset));
  }
  Failure truncated(std::size_t offset) {
    return recorded(ReadFault::truncated, offset, error_at("truncated input", offset));
  }
  // A declared length or count that the bytes left cannot hold; `detail` names both.
  Failure truncated(std::size_t offset, const std::string& detail) {
    return recorded(ReadFault::truncated, offset, truncated_at(offset, detail));
  }

  bool consume_break() {
    if (position_ < input_.size() && input_[position_] == kBreak) {
      ++position_;
      return true;
    }
    return false;
  }

  Result<Head> read_head() {
    Head head;
    head.offset = position_;
    if (remaining() == 0) return truncated(position_);
    const std::uint8_t initial = input_[position_];
    head.major = static_cast<std::uint8_t>(initial >> 5);
    head.info = initial & 0x1f;
    if (head.info < 24) {
      head.argument = head.info;
      ++position_;
      return head;
    }
    if (head.info >= 28 && head.info <= 30) {
      return malformed("reserved additional information " + std::to_string(head.info), head.offset);
    }
    if (head.info == 31) return read_indefinite_head(head);
    const std::size_t width = std::size_t{1} << (head.info - 24);
    if (remaining() < 1 + width) return truncated(head.offset);
    for (std::size_t i = 1; i <= width; ++i) head.argument = (head.argument << 8) | input_[position_ + i];
    position_ += 1 + width;
    if (options_.require_canonical && head.major != kSimple && head.argument < smallest_argument_for(head.info)) {
      return malformed(std::string("non-canonical ") + argument_kind(head.major) + " encoding", head.offset);
    }
    return head;
  }

  Result<Head> read_indefinite_head(Head head) {
    switch (head.major) {
      case kByteString:
      case kTextString:
      case kArray:
      case kMap:
        if (options_.require_canonical) return malformed("indefinite length in canonical input", head.offset);
        head.indefinite = true;
        ++position_;
        return head;
      case kSimple:
        return malformed("unexpected break", head.offset);
      default:
        return malformed("indefinite length for major type " + std::to_string(head.major), head.offset);
    }
  }

  Result<void> check_depth(const Head& head, std::size_t depth) {
    if (depth >= options_.max_depth) {
      return recorded(ReadFault::too_deep, head.offset,
                      error_at("nesting deeper than " + std::to_string(options_.max_depth), head.offset));
    }
    return {};
  }

  Result<Value> read_item(std::size_t depth) {
    auto head = read_head();
    if (!head) return head.failure();
    switch (head->major) {
      case kUnsigned:
        return Value(Unsigned{head->argument});
      case kNegative:
        return Value(Negative{head->argument});
      case kByteString: {
        auto bytes = read_string<Bytes>(*head);
        if (!bytes) return bytes.failure();
        return Value::bytes(std::move(*bytes));
      }
      case kTextString: {
        auto text = read_string<std::string>(*head);
        if (!text) return text.failure();
        if (options_.replace_invalid_utf8) return Value::text(to_valid_utf8(*text));
        return Value::text(std::move(*text));
      }
      case kArray:
        return read_array(*head, depth);
      case kMap:
        return read_map(*head, depth);
      case kTag:
        return read_tagged(*head, depth);
      default:
        return read_simple_or_float(*head);
    }
  }

  // One definite-length string (or chunk), checked against the bytes left before it is copied.
  Result<std::span<const std::uint8_t>> read_chunk(const Head& head) {
    const bool is_text = head.major == kTextString;
    if (head.argument > remaining()) {
      return truncated(head.offset, std::string(is_text ? "text" : "byte") + " string declares " +
                                           std::to_string(head.argument) +
                                           " bytes, bytes remaining: " + std::to_string(remaining()));
    }
    const auto chunk = input_.subspan(position_, static_cast<std::size_t>(head.argument));
    if (is_text && !options_.replace_invalid_utf8) {
      const std::string_view text(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      if (const auto bad = find_invalid_utf8(text)) return malformed("invalid UTF-8 in text string", position_ + *bad);
    }
    position_ += chunk.size();
    return chunk;
  }

  template <class Out>
  Result<Out> read_string(const Head& head) {
    Out out;
    if (!head.indefinite) {
      auto chunk = read_chunk(head);
      if (!chunk) return chunk.failure();
      out.assign(chunk->begin(), chunk->end());
      return out;
    }
    // Each chunk is a definite string of the same major type, whole characters for text.
    while (!consume_break()) {
      auto chunk_head = read_head();
      if (!chunk_head) return chunk_head.failure();
      if (chunk_head->major != head.major || chunk_head->indefinite) {
        return malformed("invalid chunk in indefinite-length string", chunk_head->offset);
      }
      auto chunk = read_chunk(*chunk_head);
      if (!chunk) return chunk.failure();
      out.insert(out.end(), chunk->begin(), chunk->end());
    }
    return out;
  }

  // The members of an array or a map: up to the break when the length is indefinite, else as
  // many as the head declares, once the bytes left could hold that many.
  template <class ReadMember>
  Result<void> read_members(const Head& head, const Members& members, ReadMember read_member) {
    if (head.indefinite) {
      while (!consume_break()) {
        if (auto read = read_member(); !read) return read.failure();
      }
      return {};
    }
    if (head.argument > remaining() / members.min_bytes) {
      return truncated(head.offset, std::string(members.container) + " declares " + std::to_string(head.argument) +
                                           " " + members.name + ", bytes remaining: " + std::to_string(remaining()));
    }
    for (std::uint64_t i = 0; i < head.argument; ++i) {
      if (auto read = read_member(); !read) return read.failure();
    }
    return {};
  }

  // Arrays and maps grow as their items arrive rather than reserving the declared count: the
  // count is only an upper bound, and nested headers could each claim the rest of the input.
  Result<Value> read_array(const Head& head, std::size_t depth) {
    if (auto checked = check_depth(head, depth); !checked) return checked.failure();
    Array elements;
    auto read_element = [&]() -> Result<void> {
      auto element = read_item(depth + 1);
      if (!element) return element.failure();
      elements.push_back(std::move(*element));
      return {};
    };
    if (auto read = read_members(head, kArrayElements, read_element); !read) return read.failure();
    return Value::array(std::move(elements));
  }

  Result<Value> read_map(const Head& head, std::size_t depth) {
    if (auto checked = check_depth(head, depth); !checked) return checked.failure();
    Map entries;
    MapKeyCheck keys(options_);
    auto read_entry = [&]() -> Result<void> {
      const std::size_t key_offset = position_;
      auto key = read_item(depth + 1);
      if (!key) return key.failure();
      const auto encoded_key = input_.subspan(key_offset, position_ - key_offset);
      if (auto admitted = keys.admit(encoded_key, *key, key_offset); !admitted) return admitted.failure();
      auto value = read_item(depth + 1);
      if (!value) return value.failure();
      entries.emplace_back(std::move(*key), std::move(*value));
      return {};
    };
    if (auto read = read_members(head, kMapEntries, read_entry); !read) return read.failure();
    return Value::map(std::move(entries));
  }

  Result<Value> read_tagged(const Head& head, std::size_t depth) {
    if (auto checked = check_depth(head, depth); !checked) return checked.failure();
    auto item = read_item(depth + 1);
    if (!item) return item.failure();
    return Value(Tagged{head.argument, std::make_shared<const Value>(std::move(*item))});
  }

  Result<Value> read_simple_or_float(const Head& head) {
    switch (head.info) {
      case 20:
        return Value::boolean(false);
      case 21:
        return Value::boolean(true);
      case 22:
        return Value::null();
      case 23:
        return Value(Undefined{});
      case 24:
        // Values below 32 have a one-byte form (or are reserved), so the two-byte form is malformed.
        if (head.argument < 32) {
          return malformed("invalid two-byte simple value " + std::to_string(head.argument), head.offset);
        }
        return Value(Simple{static_cast<std::uint8_t>(head.argument)});
      case 25:
        return read_float(head, half_to_double(static_cast<std::uint16_t>(head.argument)));
      case 26:
        return read_float(head, single_to_double(static_cast<std::uint32_t>(head.argument)));
      case 27:
        return read_float(head, double_from_bits(head.argument));
      default:
        return Value(Simple{head.info});
    }
  }

  Result<Value> read_float(const Head& head, double value) {
    if (options_.require_canonical && shortest_float_form(value) != FloatForm{head.info, head.argument}) {
      return malformed("non-canonical float encoding", head.offset);
    }
    return Value(Value::Storage(std::in_place_type<double>, value));
  }

  std::span<const std::uint8_t> input_;
  const ReadOptions& options_;
  std::size_t position_ = 0;
  std::optional<ReadFault> fault_;
  std::size_t fault_offset_ = 0;
};

}  // namespace

Result<Value> decode(std::span<const std::uint8_t> input, const ReadOptions& options) {
  return Reader(input, options).read_whole_input();
}

Result<DecodedItem> decode_first(std::span<const std::uint8_t> input, const ReadOptions& options) {
  return Reader(input, options).read_first_item();
}

std::variant<DecodedItem, ReadFailure> decode_first_explained(std::span<const std::uint8_t> input,
                                                              const ReadOptions& options) {
  Reader reader(input, options);
  auto item = reader.read_first_item();
  if (item) return std::move(*item);
  return ReadFailure{reader.fault(), reader.fault_offset(), item.failure()};
}

}  // namespace qvd::cbor
