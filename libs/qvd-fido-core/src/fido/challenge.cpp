#include "fido/challenge.hpp"

#include <openssl/rand.h>

#include <algorithm>

namespace qvd::fido {
namespace {

constexpr std::size_t kVersionByte = 6;
constexpr std::size_t kVariantByte = 8;

}  // namespace

Challenge backup_challenge_from_uuid(const Uuid& uuid) {
  Challenge challenge{};
  std::copy(uuid.begin(), uuid.end(), challenge.begin());
  std::copy(uuid.begin(), uuid.end(), challenge.begin() + uuid.size());
  return challenge;
}

Result<Uuid> fresh_uuid() {
  Uuid uuid{};
  if (RAND_bytes(uuid.data(), static_cast<int>(uuid.size())) != 1) return fail("乱数の生成に失敗しました。");
  uuid[kVersionByte] = static_cast<std::uint8_t>((uuid[kVersionByte] & 0x0F) | 0x40);
  uuid[kVariantByte] = static_cast<std::uint8_t>((uuid[kVariantByte] & 0x3F) | 0x80);
  return uuid;
}

Result<Challenge> fresh_challenge() {
  auto uuid = fresh_uuid();
  if (!uuid) return uuid.failure();
  return backup_challenge_from_uuid(*uuid);
}

Result<Challenge> two_fresh_uuids() {
  Challenge challenge{};
  for (auto half = challenge.begin(); half != challenge.end(); half += sizeof(Uuid)) {
    auto uuid = fresh_uuid();
    if (!uuid) return uuid.failure();
    std::copy(uuid->begin(), uuid->end(), half);
  }
  return challenge;
}

}  // namespace qvd::fido
