#include "softkey/info_encoding.hpp"

#include <algorithm>
#include <utility>

#include "softkey/authenticator.hpp"
#include "softkey/ctap_status.hpp"

#include "qvd/cbor/value.hpp"
#include "qvd/cbor/writer.hpp"

namespace softkey {
namespace {

using qvd::cbor::Value;

void append(std::vector<std::uint8_t>& out, const Value& value) {
  const auto bytes = qvd::cbor::encode(value);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

Value texts(const std::vector<std::string>& items) {
  qvd::cbor::Array array;
  for (const auto& item : items) array.push_back(Value::text(item));
  return Value::array(std::move(array));
}

Value unsigneds(const std::vector<std::uint64_t>& items) {
  qvd::cbor::Array array;
  for (const auto item : items) array.push_back(Value(Value::Storage(qvd::cbor::Unsigned{item})));
  return Value::array(std::move(array));
}

Value unsigned_value(std::uint64_t number) { return Value(Value::Storage(qvd::cbor::Unsigned{number})); }

// The canonical writer would reorder a map, so the two maps whose order is part of the key's
// shape (this one and the whole reply) get their head and then their items one by one.
std::vector<std::uint8_t> options_map(const std::vector<std::pair<std::string, bool>>& options) {
  std::vector<std::uint8_t> out;
  qvd::cbor::append_head(out, qvd::cbor::kMap, options.size());
  for (const auto& [name, value] : options) {
    append(out, Value::text(name));
    append(out, Value::boolean(value));
  }
  return out;
}

Value algorithms_value(const std::vector<Algorithm>& algorithms) {
  qvd::cbor::Array array;
  for (const auto& algorithm : algorithms) {
    array.push_back(Value::map({{Value::text("alg"), Value::integer(algorithm.alg)},
                                {Value::text("type"), Value::text(algorithm.type)}}));
  }
  return Value::array(std::move(array));
}

Value certifications_value(const std::vector<std::pair<std::string, std::uint64_t>>& certifications) {
  qvd::cbor::Map map;
  for (const auto& [name, level] : certifications) map.emplace_back(Value::text(name), unsigned_value(level));
  return Value::map(std::move(map));
}

}  // namespace

std::vector<std::uint8_t> encode_info(const InfoShape& info) {
  // Each member as (key, encoded value), collected in ascending key order.
  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> members;
  auto add = [&members](std::uint64_t key, const Value& value) { members.emplace_back(key, qvd::cbor::encode(value)); };
  auto add_number = [&add](std::uint8_t key, const std::optional<std::uint64_t>& number) {
    if (number) add(key, unsigned_value(*number));
  };

  add(0x01, texts(info.versions));
  if (info.extensions) add(0x02, texts(*info.extensions));
  add(0x03, Value::bytes(info.aaguid.data(), info.aaguid.size()));
  if (info.options) members.emplace_back(0x04, options_map(*info.options));
  add_number(0x05, info.max_msg_size);
  if (info.pin_uv_auth_protocols) add(0x06, unsigneds(*info.pin_uv_auth_protocols));
  add_number(0x07, info.max_credential_count_in_list);
  add_number(0x08, info.max_credential_id_length);
  if (info.transports) add(0x09, texts(*info.transports));
  if (info.algorithms) add(0x0A, algorithms_value(*info.algorithms));
  add_number(0x0B, info.max_serialized_large_blob_array);
  if (info.force_pin_change) add(0x0C, Value::boolean(*info.force_pin_change));
  add_number(0x0D, info.min_pin_length);
  add_number(0x0E, info.firmware_version);
  add_number(0x0F, info.max_cred_blob_length);
  add_number(0x10, info.max_rpids_for_set_min_pin_length);
  add_number(0x11, info.preferred_platform_uv_attempts);
  add_number(0x12, info.uv_modality);
  if (info.certifications) add(0x13, certifications_value(*info.certifications));
  add_number(0x14, info.remaining_discoverable_credentials);
  for (const auto& [key, value] : info.other_members) add(key, value);
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<std::uint8_t> out;
  qvd::cbor::append_head(out, qvd::cbor::kMap, members.size());
  for (const auto& [key, value] : members) {
    append(out, unsigned_value(key));
    out.insert(out.end(), value.begin(), value.end());
  }
  return out;
}

std::vector<std::uint8_t> info_reply_cbor(const KeyConfig& config) {
  if (const auto* shape = config.info_shape()) return encode_info(*shape);
  return std::get<RawInfo>(config.info).cbor;
}

}  // namespace softkey

namespace softkey {

InfoShape current_info(const InfoShape& configured, const Authenticator& key) {
  InfoShape info = configured;
  const StoredState& stored = key.stored;
  const auto& commands = key.capabilities.credential_management_commands;
  if (info.options) {
    for (auto& [name, value] : *info.options) {
      if (name == "clientPin") value = stored.pin.has_value();
      if (name == "alwaysUv") value = stored.always_uv;
      if (name == "makeCredUvNotRqd") value = configured.option("makeCredUvNotRqd") == true && !stored.always_uv;
      if (name == "credMgmt") value = commands.contains(kCtapCredentialManagement);
      if (name == "credentialMgmtPreview") value = commands.contains(kCtapCredentialManagementPreview);
      if (name == "bioEnroll" || name == "userVerificationMgmtPreview") value = !stored.fingerprints.empty();
      if (name == "uv") value = key.built_in_uv_ready();
    }
  }
  if (stored.always_uv) std::erase(info.versions, std::string("U2F_V2"));
  if (info.force_pin_change || stored.force_pin_change) info.force_pin_change = stored.force_pin_change;
  if (info.min_pin_length) info.min_pin_length = stored.min_pin_length;
  if (info.remaining_discoverable_credentials) info.remaining_discoverable_credentials = key.remaining_discoverable_credentials();
  return info;
}

std::vector<std::uint8_t> current_info_cbor(const KeyConfig& config, const Authenticator& key) {
  if (const auto* shape = config.info_shape()) return encode_info(current_info(*shape, key));
  return std::get<RawInfo>(config.info).cbor;
}

}  // namespace softkey
