#include "softkey/request_cbor.hpp"

#include <memory>
#include <utility>

#include "qvd/cbor/major_type.hpp"
#include "softkey/ctap_status.hpp"

namespace softkey {
namespace {

using qvd::cbor::Value;

// Requests nest a few levels at most; anything deeper is not a request a key takes.
constexpr int kMaxDepth = 8;

struct Item {
  Value value;
  std::size_t size = 0;  // bytes the item took
};

class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> input) : input_(input) {}

  struct Head {
    std::uint8_t major = 0;
    std::uint8_t info = 0;  // the initial byte's low five bits
    std::uint64_t argument = 0;
    std::size_t size = 0;  // bytes of the initial byte and the argument
  };

  // Indefinite lengths (info 31) are not taken: CTAP messages never use them.
  std::optional<Head> head_at(std::size_t offset) const {
    if (offset >= input_.size()) return std::nullopt;
    Head head{static_cast<std::uint8_t>(input_[offset] >> 5), static_cast<std::uint8_t>(input_[offset] & 0x1F), 0, 1};
    if (head.info < 24) {
      head.argument = head.info;
      return head;
    }
    if (head.info > 27) return std::nullopt;
    const std::size_t width = std::size_t{1} << (head.info - 24);
    if (width > input_.size() - offset - 1) return std::nullopt;
    for (std::size_t i = 0; i < width; ++i) head.argument = (head.argument << 8) | input_[offset + 1 + i];
    head.size += width;
    return head;
  }

  std::optional<Item> item_at(std::size_t offset, int depth) const {
    if (depth > kMaxDepth) return std::nullopt;
    const auto head = head_at(offset);
    if (!head) return std::nullopt;
    const std::uint8_t major = head->major;
    const std::uint64_t argument = head->argument;
    std::size_t at = offset + head->size;
    switch (major) {
      case qvd::cbor::kUnsigned:
        return Item{Value(Value::Storage(qvd::cbor::Unsigned{argument})), at - offset};
      case qvd::cbor::kNegative:
        return Item{Value(Value::Storage(qvd::cbor::Negative{argument})), at - offset};
      case qvd::cbor::kByteString:
      case qvd::cbor::kTextString: {
        if (argument > input_.size() - at) return std::nullopt;
        const auto* begin = input_.data() + at;
        const auto* end = begin + argument;
        at += static_cast<std::size_t>(argument);
        Value value = major == qvd::cbor::kByteString ? Value::bytes(Bytes(begin, end)) : Value::text(std::string(begin, end));
        return Item{std::move(value), at - offset};
      }
      case qvd::cbor::kArray: {
        qvd::cbor::Array items;
        for (std::uint64_t i = 0; i < argument; ++i) {
          auto element = item_at(at, depth + 1);
          if (!element) return std::nullopt;
          at += element->size;
          items.push_back(std::move(element->value));
        }
        return Item{Value::array(std::move(items)), at - offset};
      }
      case qvd::cbor::kMap: {
        qvd::cbor::Map entries;
        for (std::uint64_t i = 0; i < argument; ++i) {
          auto key = item_at(at, depth + 1);
          if (!key) return std::nullopt;
          at += key->size;
          auto value = item_at(at, depth + 1);
          if (!value) return std::nullopt;
          at += value->size;
          entries.emplace_back(std::move(key->value), std::move(value->value));
        }
        return Item{Value::map(std::move(entries)), at - offset};
      }
      case qvd::cbor::kTag: {
        auto tagged = item_at(at, depth + 1);
        if (!tagged) return std::nullopt;
        at += tagged->size;
        auto inner = std::make_shared<const Value>(std::move(tagged->value));
        return Item{Value(Value::Storage(qvd::cbor::Tagged{argument, std::move(inner)})), at - offset};
      }
      default:
        return simple(head->info, argument, at - offset);
    }
  }

 private:
  static std::optional<Item> simple(std::uint8_t info, std::uint64_t argument, std::size_t size) {
    switch (info) {
      case 20:
        return Item{Value::boolean(false), size};
      case 21:
        return Item{Value::boolean(true), size};
      case 22:
        return Item{Value::null(), size};
      case 23:
        return Item{Value(Value::Storage(qvd::cbor::Undefined{})), size};
      case 24:
        return Item{Value(Value::Storage(qvd::cbor::Simple{static_cast<std::uint8_t>(argument)})), size};
      default:
        // Floats never appear in requests a key takes.
        if (info < 20) return Item{Value(Value::Storage(qvd::cbor::Simple{info})), size};
        return std::nullopt;
    }
  }

  std::span<const std::uint8_t> input_;
};

}  // namespace

std::optional<Value> read_cbor(std::span<const std::uint8_t> input) {
  const Decoder decoder(input);
  auto item = decoder.item_at(0, 0);
  if (!item || item->size != input.size()) return std::nullopt;
  return std::move(item->value);
}

std::variant<Value, std::uint8_t> read_parameter_map(std::span<const std::uint8_t> parameters) {
  if (parameters.empty()) return Value::map({});
  auto value = read_cbor(parameters);
  if (!value) return kCtap2ErrInvalidCbor;
  if (value->as_map() == nullptr) return kCtap2ErrCborUnexpectedType;
  return std::move(*value);
}

std::optional<std::span<const std::uint8_t>> raw_member(std::span<const std::uint8_t> map_bytes, std::int64_t key) {
  const Decoder decoder(map_bytes);
  const auto head = decoder.head_at(0);
  if (!head || head->major != qvd::cbor::kMap) return std::nullopt;
  std::size_t at = head->size;
  for (std::uint64_t i = 0; i < head->argument; ++i) {
    const auto entry_key = decoder.item_at(at, 1);
    if (!entry_key) return std::nullopt;
    at += entry_key->size;
    const auto entry_value = decoder.item_at(at, 1);
    if (!entry_value) return std::nullopt;
    if (entry_key->value.as_int() == key) return map_bytes.subspan(at, entry_value->size);
    at += entry_value->size;
  }
  return std::nullopt;
}

const Value* RequestMembers::find(Key key) const {
  return std::visit([this](auto member_key) { return map_.find(member_key); }, key);
}

const Value* RequestMembers::typed(Key key, qvd::cbor::Type type) {
  const Value* member = find(key);
  if (member == nullptr) return nullptr;
  if (member->type() != type) {
    error_ = kCtap2ErrCborUnexpectedType;
    return nullptr;
  }
  return member;
}

std::optional<std::uint64_t> RequestMembers::unsigned_number(Key key) {
  const Value* member = typed(key, qvd::cbor::Type::Unsigned);
  if (member == nullptr) return std::nullopt;
  return member->as_uint();
}

std::optional<Bytes> RequestMembers::bytes(Key key) {
  const Value* member = typed(key, qvd::cbor::Type::Bytes);
  if (member == nullptr) return std::nullopt;
  return *member->as_bytes();
}

std::optional<std::string> RequestMembers::text(Key key) {
  const Value* member = typed(key, qvd::cbor::Type::Text);
  if (member == nullptr) return std::nullopt;
  return *member->as_text();
}

std::optional<bool> RequestMembers::boolean(Key key) {
  const Value* member = typed(key, qvd::cbor::Type::Bool);
  if (member == nullptr) return std::nullopt;
  return member->as_bool();
}

const Value* RequestMembers::map(Key key) { return typed(key, qvd::cbor::Type::Map); }

const qvd::cbor::Array* RequestMembers::array(Key key) {
  const Value* member = typed(key, qvd::cbor::Type::Array);
  return member == nullptr ? nullptr : member->as_array();
}

}  // namespace softkey
