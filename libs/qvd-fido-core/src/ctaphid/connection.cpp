#include "ctaphid/connection.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <array>

#include "ctaphid/transaction.hpp"

namespace qvd::ctaphid {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds kInitBudget = 5s;
// Long enough for a user to find the key and touch it.
constexpr std::chrono::seconds kCborBudget = 35s;

constexpr std::size_t kInitReplyCidOffset = 8;
constexpr std::size_t kInitReplyProtocolOffset = 12;
constexpr std::size_t kInitReplyVersionOffset = 13;  // major, minor, build
constexpr std::size_t kInitReplyCapabilitiesOffset = 16;

using Uuid = std::array<std::uint8_t, 16>;

Result<Uuid> random_uuid_v4() {
  Uuid uuid{};
  if (RAND_bytes(uuid.data(), static_cast<int>(uuid.size())) != 1) return fail("乱数の生成に失敗しました。");
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40);  // version 4
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return uuid;
}

std::string device_version_text(std::span<const std::uint8_t> version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]);
}

}  // namespace

Result<InitNonce> init_nonce() {
  const auto uuid = random_uuid_v4();
  if (!uuid) return uuid.failure();
  InitNonce nonce{};
  std::copy_n(uuid->begin(), nonce.size(), nonce.begin());
  return nonce;
}

Result<void> ctaphid_init(Connection& connection) {
  const auto nonce = init_nonce();
  if (!nonce) return nonce.failure();

  auto reply = ctaphid_transact(*connection.device, *connection.clock, kBroadcastChannel, kCmdInit, *nonce, kInitBudget);
  if (!reply) return reply.failure();
  const std::vector<std::uint8_t>& bytes = *reply;
  // The transaction passed over replies to other nonces: this one echoes ours.
  if (bytes.size() < kInitReplyMinSize) return fail("CTAPHID_INIT の応答が短すぎます。");

  std::copy_n(bytes.begin() + kInitReplyCidOffset, connection.cid.size(), connection.cid.begin());
  connection.protocol_version = bytes[kInitReplyProtocolOffset];
  connection.device_version = device_version_text(std::span(bytes).subspan(kInitReplyVersionOffset, 3));
  connection.capabilities = bytes[kInitReplyCapabilitiesOffset];
  return {};
}

Result<std::vector<std::uint8_t>> ctaphid_cbor(Connection& connection, std::span<const std::uint8_t> request) {
  auto reply = ctaphid_transact(*connection.device, *connection.clock, connection.cid, kCmdCbor, request, kCborBudget);
  if (!reply) return reply.failure();
  if (reply->empty()) return fail("CTAP2 の応答が空でした。");
  return reply;
}

}  // namespace qvd::ctaphid
