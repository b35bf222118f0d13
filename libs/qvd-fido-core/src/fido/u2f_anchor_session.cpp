#include "fido/u2f_anchor_session.hpp"

#include <string>

#include "ctap2/sha256.hpp"
#include "fido/relying_parties.hpp"
#include "u2f/authentication.hpp"

namespace qvd::fido {
namespace {

constexpr std::string_view kU2fMessagesUnsupported = "このキーは U2F (CTAPHID_MSG) に対応していません。";

}  // namespace

Result<U2fAnchorSession> open_u2f_anchor_session(DeviceService& service) {
  auto raw = open_raw_session(service);
  if (!raw) return raw.failure();
  if (raw->connection.capabilities & ctaphid::kCapabilityNmsg) return fail(std::string(kU2fMessagesUnsupported));
  const std::string_view rp_id = kLedgerAnchorRelyingParty.id;
  auto application = ctap2::sha256(std::span(reinterpret_cast<const std::uint8_t*>(rp_id.data()), rp_id.size()));
  if (!application) return application.failure();
  return U2fAnchorSession{.raw = std::move(*raw), .application = *application};
}

Result<std::optional<ByteString>> first_recognised_key_handle(U2fAnchorSession& session,
                                                              const std::vector<ByteString>& key_handles) {
  for (const ByteString& handle : key_handles) {
    auto recognised = u2f::u2f_check_key_handle(session.raw.connection, session.application, handle);
    if (!recognised) return recognised.failure();
    if (*recognised) return std::optional<ByteString>(handle);
  }
  return std::optional<ByteString>();
}

}  // namespace qvd::fido
