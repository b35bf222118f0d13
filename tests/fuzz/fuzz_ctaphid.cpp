// Arbitrary input reports against a CTAPHID exchange: reassembly, channel and sequence checks,
// keep-alives, error packets, short reads, failures and timeouts, for a plain exchange, channel
// allocation and a CTAP2 request.
//
// Input: mode, command, channel id (4 bytes), failing write, message length (2 bytes), then the
// reads as replay_device.hpp describes them.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "ctaphid/connection.hpp"
#include "ctaphid/transaction.hpp"
#include "replay_device.hpp"

namespace {

constexpr std::size_t kHeaderSize = 9;

void check(bool condition) {
  if (!condition) std::abort();
}

void fuzz_transact(std::span<const std::uint8_t> header, std::span<const std::uint8_t> reads) {
  fuzz::ReplayClock clock;
  fuzz::ReplayDevice device(reads, clock);
  if (header[6] < 0x10) device.fail_write(header[6]);
  const qvd::ctaphid::ChannelId cid{header[2], header[3], header[4], header[5]};
  // Lengths a little past the limit too, which must be refused before anything is written.
  const std::size_t message_size = ((std::size_t{header[7]} << 8) | header[8]) % (qvd::ctaphid::kMaxMessageSize + 64);
  const std::vector<std::uint8_t> message(message_size, 0x5A);
  const std::chrono::seconds budget((header[0] >> 2) % 36);

  const auto reply = qvd::ctaphid::ctaphid_transact(device, clock, cid, header[1], message, budget);
  if (message_size > qvd::ctaphid::kMaxMessageSize) check(!reply.ok() && device.writes() == 0);
  if (header[1] == qvd::ctaphid::kCmdInit && message_size != qvd::ctaphid::kInitNonceSize) {
    check(!reply.ok() && device.writes() == 0);
  }
  if (reply.ok()) check(reply->size() <= 0xFFFF);
}

void fuzz_connection(std::span<const std::uint8_t> header, std::span<const std::uint8_t> reads, bool init) {
  fuzz::ReplayClock clock;
  auto replay = std::make_unique<fuzz::ReplayDevice>(reads, clock);
  if (header[6] < 0x10) replay->fail_write(header[6]);
  qvd::ctaphid::Connection connection;
  connection.device = std::move(replay);
  connection.clock = &clock;

  if (init) {
    if (qvd::ctaphid::ctaphid_init(connection).ok()) check(!connection.device_version.empty());
    return;
  }
  connection.cid = {header[2], header[3], header[4], header[5]};
  const std::vector<std::uint8_t> request(header[7] % 200, 0x04);
  const auto reply = qvd::ctaphid::ctaphid_cbor(connection, request);
  if (reply.ok()) check(!reply->empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const auto header = input.first(kHeaderSize);
  const auto reads = input.subspan(kHeaderSize);
  switch (header[0] & 0x03) {
    case 1:
      fuzz_connection(header, reads, true);
      break;
    case 2:
      fuzz_connection(header, reads, false);
      break;
    default:
      fuzz_transact(header, reads);
      break;
  }
  return 0;
}
