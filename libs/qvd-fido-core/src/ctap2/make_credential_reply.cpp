/*
 * Decodes a makeCredential reply into its format, authenticator data and attestation statement.
 * All three members are required with the right CBOR type, and the first one missing is named in
 * the failure. The authenticator data is parsed only after these checks.
 */
#include "ctap2/make_credential_reply.hpp"

#include "ctap2/cbor_members.hpp"
#include "qvd/cbor/reader.hpp"

namespace qvd::ctap2 {
namespace {

constexpr std::string_view kCommandName = "makeCredential";

constexpr std::int64_t kReplyFmt = 0x01;
constexpr std::int64_t kReplyAuthData = 0x02;
constexpr std::int64_t kReplyAttStmt = 0x03;

}  // namespace

Result<MakeCredentialReply> parse_make_credential_reply(std::span<const std::uint8_t> reply) {
  auto decoded = cbor::decode(reply);
  if (!decoded) return with_prefix("makeCredential: the reply is not CBOR: ", decoded.failure());
  if (!decoded->as_map()) return fail("makeCredential: the reply is not a map");

  const cbor::Value* fmt = decoded->find(kReplyFmt);
  if (!fmt || !fmt->as_text()) return reply_lacks(kCommandName, "fmt");
  const cbor::Value* auth_data_bytes = decoded->find(kReplyAuthData);
  if (!auth_data_bytes || !auth_data_bytes->as_bytes()) return reply_lacks(kCommandName, "authData");
  const cbor::Value* att_stmt = decoded->find(kReplyAttStmt);
  if (!att_stmt || !att_stmt->as_map()) return reply_lacks(kCommandName, "attStmt");

  auto auth_data = parse_authenticator_data(*auth_data_bytes->as_bytes());
  if (!auth_data) return auth_data.failure();
  // MakeCredentialReply::credential() dereferences this optional without a check, so a reply
  // lacking it has to be turned away here.
  if (!auth_data->attested_credential) return reply_lacks(kCommandName, "the attested credential");
  // The pointers refer to values inside `decoded`, so fmt and att_stmt are copied out before it
  // goes away.
  return MakeCredentialReply{.fmt = *fmt->as_text(), .auth_data = std::move(*auth_data), .att_stmt = *att_stmt};
}

}  // namespace qvd::ctap2
