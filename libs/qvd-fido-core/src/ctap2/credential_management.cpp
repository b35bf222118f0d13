#include "ctap2/credential_management.hpp"

#include "ctap2/cbor_members.hpp"
#include "ctap2/sub_command_request.hpp"

namespace qvd::ctap2 {
namespace {

constexpr std::string_view kCommandName = "credential management";

constexpr std::int64_t kParamRpIdHash = 0x01;
constexpr std::int64_t kParamCredentialId = 0x02;

constexpr std::int64_t kReplyExistingCount = 0x01;
constexpr std::int64_t kReplyRemainingCount = 0x02;
constexpr std::int64_t kReplyRp = 0x03;
constexpr std::int64_t kReplyRpIdHash = 0x04;
constexpr std::int64_t kReplyTotalRps = 0x05;
constexpr std::int64_t kReplyUser = 0x06;
constexpr std::int64_t kReplyCredentialId = 0x07;
constexpr std::int64_t kReplyTotalCredentials = 0x09;

constexpr std::uint8_t kGetCredsMetadata = 0x01;
constexpr std::uint8_t kEnumerateRpsBegin = 0x02;
constexpr std::uint8_t kEnumerateRpsGetNext = 0x03;
constexpr std::uint8_t kEnumerateCredentialsBegin = 0x04;
constexpr std::uint8_t kEnumerateCredentialsGetNext = 0x05;
constexpr std::uint8_t kDeleteCredential = 0x06;

Failure malformed(std::string_view what) { return reply_lacks(kCommandName, what); }

Result<std::vector<std::uint8_t>> read_bytes(const cbor::Value* member, std::string_view name) {
  const cbor::Bytes* value = member ? member->as_bytes() : nullptr;
  if (!value) return malformed(name);
  return *value;
}

// An optional text member of a name map (rp, user); absent or not a text gives "".
std::string text_member(const cbor::Value& map, std::string_view key) {
  const cbor::Value* value = map.find(key);
  const std::string* text = value ? value->as_text() : nullptr;
  return text ? *text : std::string();
}

Result<RelyingPartyEntry> read_relying_party(const cbor::Value& reply) {
  const cbor::Value* rp = reply.find(kReplyRp);
  if (!rp || !rp->as_map()) return malformed("rp");
  const cbor::Value* id = rp->find("id");
  if (!id || !id->as_text()) return malformed("rp.id");
  auto id_hash = read_bytes(reply.find(kReplyRpIdHash), "rpIDHash");
  if (!id_hash) return id_hash.failure();
  return RelyingPartyEntry{.id = *id->as_text(), .name = text_member(*rp, "name"), .id_hash = std::move(*id_hash)};
}

Result<StoredCredential> read_credential(const cbor::Value& reply) {
  const cbor::Value* user = reply.find(kReplyUser);
  if (!user || !user->as_map()) return malformed("user");
  auto user_id = read_bytes(user->find("id"), "user.id");
  if (!user_id) return user_id.failure();
  const cbor::Value* descriptor = reply.find(kReplyCredentialId);
  if (!descriptor || !descriptor->as_map()) return malformed("credentialID");
  auto credential_id = read_bytes(descriptor->find("id"), "credentialID.id");
  if (!credential_id) return credential_id.failure();
  return StoredCredential{.credential_id = std::move(*credential_id),
                          .user_id = std::move(*user_id),
                          .user_name = text_member(*user, "name"),
                          .user_display_name = text_member(*user, "displayName")};
}

// The items of one enumeration: the Begin reply carries the first item and the total under
// `total_key`, and `next` sends the GetNext subcommand that answers each further item.
template <class Item, class Next>
Result<std::vector<Item>> read_enumeration(const cbor::Value& first, std::int64_t total_key,
                                           std::string_view total_name,
                                           Result<Item> (*read_item)(const cbor::Value&), Next next) {
  std::vector<Item> items;
  // A key that answers with the status alone stores none.
  if (first.as_map()->empty()) return items;
  auto total = read_count(first, total_key, kCommandName, total_name);
  if (!total) return total.failure();
  if (*total == 0) return items;
  auto item = read_item(first);
  if (!item) return item.failure();
  items.push_back(std::move(*item));
  for (std::uint64_t read = 1; read < *total; ++read) {
    auto reply = next();
    if (!reply) return reply.failure();
    auto next_item = read_item(*reply);
    if (!next_item) return next_item.failure();
    items.push_back(std::move(*next_item));
  }
  return items;
}

}  // namespace

Result<CredentialManagement> CredentialManagement::with_pin(Device& device, std::string_view pin) {
  auto client_pin = ClientPin::for_device(device);
  if (!client_pin) return client_pin.failure();
  auto token = device.settings().credential_management_preview
                   ? client_pin->get_pin_token(pin)
                   : client_pin->get_pin_uv_auth_token_using_pin(pin, kPermissionCredentialManagement);
  if (!token) return token.failure();
  return CredentialManagement(device, std::move(*token));
}

std::uint8_t CredentialManagement::command() const {
  return device_.settings().credential_management_preview ? kCmdCredentialManagementPreview : kCmdCredentialManagement;
}

Result<cbor::Value> CredentialManagement::send(cbor::Map request) {
  // Relying-party and user names may be cut in the middle of a character by the key.
  return device_.call_for_map(command(), cbor::Value::map(std::move(request)), kCommandName,
                              {.replace_invalid_utf8 = true});
}

Result<cbor::Value> CredentialManagement::authenticated(std::uint8_t sub_command,
                                                        const std::optional<cbor::Value>& params) {
  auto request = authenticated_sub_command_request(token_, {}, sub_command, params);
  if (!request) return request.failure();
  return send(std::move(*request));
}

Result<cbor::Value> CredentialManagement::next(std::uint8_t sub_command) {
  return send(sub_command_request(sub_command, std::nullopt));
}

Result<CredsMetadata> CredentialManagement::metadata() {
  auto reply = authenticated(kGetCredsMetadata, std::nullopt);
  if (!reply) return reply.failure();
  auto existing = read_count(*reply, kReplyExistingCount, kCommandName, "existingResidentCredentialsCount");
  if (!existing) return existing.failure();
  auto remaining =
      read_count(*reply, kReplyRemainingCount, kCommandName, "maxPossibleRemainingResidentCredentialsCount");
  if (!remaining) return remaining.failure();
  return CredsMetadata{.existing_resident_credentials_count = *existing,
                       .max_possible_remaining_resident_credentials_count = *remaining};
}

Result<std::vector<RelyingPartyEntry>> CredentialManagement::relying_parties() {
  auto first = authenticated(kEnumerateRpsBegin, std::nullopt);
  if (!first) return first.failure();
  return read_enumeration(*first, kReplyTotalRps, "totalRPs", read_relying_party,
                          [this] { return next(kEnumerateRpsGetNext); });
}

Result<std::vector<StoredCredential>> CredentialManagement::credentials(std::span<const std::uint8_t> rp_id_hash) {
  const cbor::Value params = cbor::Value::map({{integer(kParamRpIdHash), bytes(rp_id_hash)}});
  auto first = authenticated(kEnumerateCredentialsBegin, params);
  if (!first) return first.failure();
  return read_enumeration(*first, kReplyTotalCredentials, "totalCredentials", read_credential,
                          [this] { return next(kEnumerateCredentialsGetNext); });
}

Result<void> CredentialManagement::delete_credential(std::span<const std::uint8_t> credential_id) {
  const cbor::Value descriptor = cbor::Value::map({
      {cbor::Value::text("id"), bytes(credential_id)},
      {cbor::Value::text("type"), cbor::Value::text("public-key")},
  });
  const cbor::Value params = cbor::Value::map({{integer(kParamCredentialId), descriptor}});
  auto reply = authenticated(kDeleteCredential, params);
  if (!reply) return reply.failure();
  return {};
}

}  // namespace qvd::ctap2
