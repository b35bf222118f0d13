/*
 * Decodes a getAssertion or getNextAssertion reply into an Assertion. The top-level value must be
 * a map with authData and signature as byte strings. The credential, user and count may be absent,
 * but fail the reply when present in the wrong form. Checks run in a fixed order and the first
 * fault is the one reported, with the authenticator data parsed last.
 */
#include "ctap2/get_assertion_reply.hpp"

#include "ctap2/cbor_members.hpp"
#include "qvd/cbor/reader.hpp"

namespace qvd::ctap2 {
namespace {

constexpr std::string_view kCommandName = "getAssertion";

constexpr std::int64_t kReplyCredential = 0x01;
constexpr std::int64_t kReplyAuthData = 0x02;
constexpr std::int64_t kReplySignature = 0x03;
constexpr std::int64_t kReplyUser = 0x04;
constexpr std::int64_t kReplyNumberOfCredentials = 0x05;

// Absent and not-text are treated alike, so a malformed name never fails the reply, whereas a
// malformed id does.
std::string text_or_empty(const cbor::Value& map, std::string_view key) {
  const cbor::Value* value = map.find(key);
  const std::string* text = value ? value->as_text() : nullptr;
  return text ? *text : std::string();
}

// Absent members are fine; present ones must be what they should.
Result<std::optional<std::vector<std::uint8_t>>> credential_id(const cbor::Value& reply) {
  // The two layers of the return type mean different things: a failed Result is a malformed
  // credential, an empty optional inside a successful one is a credential the key left out.
  const cbor::Value* descriptor = reply.find(kReplyCredential);
  if (!descriptor) return std::optional<std::vector<std::uint8_t>>();
  const cbor::Value* id = descriptor->find("id");
  if (!id || !id->as_bytes()) return reply_lacks(kCommandName, "credential.id");
  return std::optional<std::vector<std::uint8_t>>(*id->as_bytes());
}

Result<std::optional<std::uint64_t>> number_of_credentials(const cbor::Value& reply) {
  const cbor::Value* count = reply.find(kReplyNumberOfCredentials);
  if (!count) return std::optional<std::uint64_t>();
  // A count of the wrong type is an error rather than "absent", because collect_assertions would
  // otherwise read it as one and silently drop the rest.
  if (!count->as_uint()) return reply_lacks(kCommandName, "numberOfCredentials as a count");
  return count->as_uint();
}

// A user entity is only accepted with a byte string id. Missing names come out as empty strings.
Result<std::optional<AssertionUser>> user(const cbor::Value& reply) {
  const cbor::Value* entity = reply.find(kReplyUser);
  if (!entity) return std::optional<AssertionUser>();
  const cbor::Value* id = entity->find("id");
  if (!entity->as_map() || !id || !id->as_bytes()) return reply_lacks(kCommandName, "user.id");
  return std::optional<AssertionUser>(AssertionUser{.id = *id->as_bytes(),
                                                    .name = text_or_empty(*entity, "name"),
                                                    .display_name = text_or_empty(*entity, "displayName")});
}

}  // namespace

Result<Assertion> parse_get_assertion_reply(std::span<const std::uint8_t> reply) {
  // User names may be cut in the middle of a character by the key.
  auto decoded = cbor::decode(reply, {.replace_invalid_utf8 = true});
  if (!decoded) return with_prefix("getAssertion: the reply is not CBOR: ", decoded.failure());
  if (!decoded->as_map()) return fail("getAssertion: the reply is not a map");

  const cbor::Value* auth_data_bytes = decoded->find(kReplyAuthData);
  // These pointers look into `decoded`, which must stay alive and unchanged until the Assertion
  // has been built.
  if (!auth_data_bytes || !auth_data_bytes->as_bytes()) return reply_lacks(kCommandName, "authData");
  const cbor::Value* signature = decoded->find(kReplySignature);
  if (!signature || !signature->as_bytes()) return reply_lacks(kCommandName, "signature");
  auto id = credential_id(*decoded);
  if (!id) return id.failure();
  auto entity = user(*decoded);
  if (!entity) return entity.failure();
  auto count = number_of_credentials(*decoded);
  if (!count) return count.failure();
  auto auth_data = parse_authenticator_data(*auth_data_bytes->as_bytes());
  if (!auth_data) return auth_data.failure();

  // hmac_secret_outputs is left empty: the parser has no shared secret, so read_assertion fills it
  // in afterwards from the extension in auth_data.
  return Assertion{.credential_id = std::move(*id),
                   .auth_data = std::move(*auth_data),
                   .signature = *signature->as_bytes(),
                   .user = std::move(*entity),
                   .number_of_credentials = *count};
}

}  // namespace qvd::ctap2
