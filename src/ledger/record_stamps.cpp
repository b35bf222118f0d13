#include "ledger/record_stamps.hpp"

#include <fmt/format.h>
#include <openssl/rand.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "support/utc_time.hpp"

namespace zo::ledger {

qvd::Result<std::string> new_record_id() {
  std::array<std::uint8_t, 16> uuid{};
  if (RAND_bytes(uuid.data(), static_cast<int>(uuid.size())) != 1) return qvd::fail("乱数の生成に失敗しました。");
  uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40);  // version 4
  uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const auto part = [&](std::size_t from, std::size_t to) {
    return fmt::format("{:02x}", fmt::join(uuid.begin() + from, uuid.begin() + to, ""));
  };
  return fmt::format("{}-{}-{}-{}-{}", part(0, 4), part(4, 6), part(6, 8), part(8, 10), part(10, 16));
}

std::string ledger_now() { return support::rfc3339_utc(std::chrono::system_clock::now()); }

}  // namespace zo::ledger
