#pragma once
// The client data of the key requests. The ledger's and the backup's: the 16-byte form of one
// fresh random version-4 UUID written twice; nothing verifies a signature over it, so it only has
// to be fresh. Where a signature is verified: two fresh UUIDs. Each request draws its own, and a
// failing random source fails the request.

#include <array>
#include <cstdint>

#include "qvd/result.hpp"

namespace qvd::fido {

using Uuid = std::array<std::uint8_t, 16>;
using Challenge = std::array<std::uint8_t, 32>;

Challenge backup_challenge_from_uuid(const Uuid& uuid);

// The 16 bytes of a fresh random version-4 UUID. Fails with "乱数の生成に失敗しました。" when the
// system random source cannot supply them: nothing goes out with a zero or a repeated value.
Result<Uuid> fresh_uuid();

// One fresh UUID written twice; fails as fresh_uuid.
Result<Challenge> fresh_challenge();

// Two fresh UUIDs one after the other: 32 bytes whose SHA-256 a key signs where the signature
// is verified (the playground, the health check). Fails as fresh_uuid.
Result<Challenge> two_fresh_uuids();

}  // namespace qvd::fido
