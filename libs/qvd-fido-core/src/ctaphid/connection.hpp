#pragma once
// An open key spoken to over CTAPHID: the HID device, the allocated channel and what the
// channel allocation reported.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ctaphid/framing.hpp"
#include "qvd/clock.hpp"
#include "qvd/hid.hpp"
#include "qvd/result.hpp"

namespace qvd::ctaphid {

// device and clock are set by whoever opens the connection, before any call below.
struct Connection {
  std::unique_ptr<HidDevice> device;
  Clock* clock = nullptr;
  ChannelId cid = kBroadcastChannel;
  std::uint8_t protocol_version = 0;
  std::string device_version;  // "major.minor.build", empty until ctaphid_init succeeds
  std::uint8_t capabilities = 0;
};

using InitNonce = std::array<std::uint8_t, kInitNonceSize>;

// The nonce of a channel allocation: the first 8 bytes of a fresh random version-4 UUID.
Result<InitNonce> init_nonce();

// Allocates a channel on the broadcast channel (5 s budget) and fills the connection's fields.
Result<void> ctaphid_init(Connection& connection);

// Sends a CTAP2 request (command byte first, then its CBOR parameters) as CTAPHID_CBOR with a
// 35 s budget; returns the whole reply, status byte first.
Result<std::vector<std::uint8_t>> ctaphid_cbor(Connection& connection, std::span<const std::uint8_t> request);

}  // namespace qvd::ctaphid
