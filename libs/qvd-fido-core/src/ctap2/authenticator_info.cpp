#include "ctap2/authenticator_info.hpp"

#include <cstddef>

#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/value.hpp"

namespace qvd::ctap2 {
namespace {

using cbor::Value;

// Each reader fills one member from its value, or answers false when the value has the wrong
// type. A reader replaces what an earlier occurrence of the same member left.
using MemberReader = bool (*)(const Value&, AuthenticatorInfo&);

template <auto Member>
bool read_text_list(const Value& value, AuthenticatorInfo& info) {
  const cbor::Array* array = value.as_array();
  if (array == nullptr) return false;
  std::vector<std::string> texts;
  texts.reserve(array->size());
  for (const Value& element : *array) {
    const std::string* text = element.as_text();
    if (text == nullptr) return false;
    texts.push_back(*text);
  }
  info.*Member = std::move(texts);
  return true;
}

template <auto Member>
bool read_unsigned_list(const Value& value, AuthenticatorInfo& info) {
  const cbor::Array* array = value.as_array();
  if (array == nullptr) return false;
  std::vector<std::uint64_t> numbers;
  numbers.reserve(array->size());
  for (const Value& element : *array) {
    const std::optional<std::uint64_t> number = element.as_uint();
    if (!number) return false;
    numbers.push_back(*number);
  }
  info.*Member = std::move(numbers);
  return true;
}

template <auto Member>
bool read_unsigned(const Value& value, AuthenticatorInfo& info) {
  const std::optional<std::uint64_t> number = value.as_uint();
  if (!number) return false;
  info.*Member = *number;
  return true;
}

template <auto Member>
bool read_bool(const Value& value, AuthenticatorInfo& info) {
  const std::optional<bool> flag = value.as_bool();
  if (!flag) return false;
  info.*Member = *flag;
  return true;
}

bool read_aaguid(const Value& value, AuthenticatorInfo& info) {
  const cbor::Bytes* bytes = value.as_bytes();
  if (bytes == nullptr) return false;
  info.aaguid = *bytes;
  return true;
}

bool read_options(const Value& value, AuthenticatorInfo& info) {
  const cbor::Map* map = value.as_map();
  if (map == nullptr) return false;
  std::vector<InfoOption> options;
  options.reserve(map->size());
  for (const auto& [key, entry] : *map) {
    const std::string* name = key.as_text();
    const std::optional<bool> flag = entry.as_bool();
    if (name == nullptr || !flag) return false;
    options.push_back({*name, *flag});
  }
  info.options = std::move(options);
  return true;
}

bool read_algorithms(const Value& value, AuthenticatorInfo& info) {
  const cbor::Array* array = value.as_array();
  if (array == nullptr) return false;
  std::vector<InfoAlgorithm> algorithms;
  algorithms.reserve(array->size());
  for (const Value& element : *array) {
    const Value* type = element.find("type");
    const Value* alg = element.find("alg");
    if (type == nullptr || alg == nullptr || type->as_text() == nullptr) return false;
    const std::optional<std::int64_t> identifier = alg->as_int();
    if (!identifier) return false;
    algorithms.push_back({*type->as_text(), *identifier});
  }
  info.algorithms = std::move(algorithms);
  return true;
}

bool read_certifications(const Value& value, AuthenticatorInfo& info) {
  const cbor::Map* map = value.as_map();
  if (map == nullptr) return false;
  std::vector<std::pair<std::string, std::int64_t>> certifications;
  certifications.reserve(map->size());
  for (const auto& [key, entry] : *map) {
    const std::string* name = key.as_text();
    const std::optional<std::int64_t> level = entry.as_int();
    if (name == nullptr || !level) return false;
    certifications.emplace_back(*name, *level);
  }
  info.certifications = std::move(certifications);
  return true;
}

struct MemberField {
  std::uint64_t key;
  MemberReader read;
};

constexpr MemberField kMembers[] = {
    {0x01, read_text_list<&AuthenticatorInfo::versions>},
    {0x02, read_text_list<&AuthenticatorInfo::extensions>},
    {0x03, read_aaguid},
    {0x04, read_options},
    {0x05, read_unsigned<&AuthenticatorInfo::max_msg_size>},
    {0x06, read_unsigned_list<&AuthenticatorInfo::pin_uv_auth_protocols>},
    {0x07, read_unsigned<&AuthenticatorInfo::max_credential_count_in_list>},
    {0x08, read_unsigned<&AuthenticatorInfo::max_credential_id_length>},
    {0x09, read_text_list<&AuthenticatorInfo::transports>},
    {0x0A, read_algorithms},
    {0x0B, read_unsigned<&AuthenticatorInfo::max_serialized_large_blob_array>},
    {0x0C, read_bool<&AuthenticatorInfo::force_pin_change>},
    {0x0D, read_unsigned<&AuthenticatorInfo::min_pin_length>},
    {0x0E, read_unsigned<&AuthenticatorInfo::firmware_version>},
    {0x0F, read_unsigned<&AuthenticatorInfo::max_cred_blob_length>},
    {0x10, read_unsigned<&AuthenticatorInfo::max_rp_ids_for_set_min_pin_length>},
    {0x11, read_unsigned<&AuthenticatorInfo::preferred_platform_uv_attempts>},
    {0x12, read_unsigned<&AuthenticatorInfo::uv_modality>},
    {0x13, read_certifications},
    {0x14, read_unsigned<&AuthenticatorInfo::remaining_discoverable_credentials>},
    {0x15, read_unsigned_list<&AuthenticatorInfo::vendor_prototype_config_commands>},
};

MemberReader find_member_reader(std::uint64_t key) {
  for (const MemberField& member : kMembers) {
    if (member.key == key) return member.read;
  }
  return nullptr;
}

constexpr char kLowerHexDigits[] = "0123456789abcdef";

std::string wrong_type_text(std::uint64_t key) {
  constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
  std::string text = "getInfo: member 0x";
  text += kUpperHexDigits[(key >> 4) & 0x0F];
  text += kUpperHexDigits[key & 0x0F];
  text += " has the wrong type";
  return text;
}

void append_hex(std::string& text, std::uint8_t byte) {
  text += kLowerHexDigits[byte >> 4];
  text += kLowerHexDigits[byte & 0x0F];
}

}  // namespace

std::optional<bool> AuthenticatorInfo::option(std::string_view name) const {
  std::optional<bool> value;
  for (const InfoOption& entry : options) {
    if (entry.name == name) value = entry.value;
  }
  return value;
}

Result<AuthenticatorInfo> parse_authenticator_info(std::span<const std::uint8_t> reply) {
  // Some keys list an option twice; their replies must still be read. A name that is not UTF-8
  // is shown with U+FFFD rather than losing the whole reply.
  Result<Value> decoded = cbor::decode(
      reply, {.require_canonical = false, .allow_duplicate_keys = true, .replace_invalid_utf8 = true});
  if (!decoded) return with_prefix("getInfo: ", decoded.failure());
  const cbor::Map* members = decoded->as_map();
  if (members == nullptr) return fail("getInfo: the reply is not a CBOR map");

  AuthenticatorInfo info;
  for (const auto& [key, value] : *members) {
    const std::optional<std::uint64_t> member_key = key.as_uint();
    if (!member_key) continue;
    const MemberReader read = find_member_reader(*member_key);
    if (read == nullptr) continue;
    if (!read(value, info)) return fail(wrong_type_text(*member_key));
  }
  return info;
}

std::string aaguid_text(std::span<const std::uint8_t> aaguid) {
  constexpr std::size_t kUuidSize = 16;
  std::string text;
  text.reserve(aaguid.size() * 2 + 4);
  for (std::size_t i = 0; i < aaguid.size(); ++i) {
    if (aaguid.size() == kUuidSize && (i == 4 || i == 6 || i == 8 || i == 10)) text += '-';
    append_hex(text, aaguid[i]);
  }
  return text;
}

}  // namespace qvd::ctap2
