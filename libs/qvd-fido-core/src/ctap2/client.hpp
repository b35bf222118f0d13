#pragma once
// Our CTAP2 client for HID keys: CBOR requests over our own CTAPHID channel. A non-zero status
// from the key fails as ctap_client_status_failure: a KeyStatus failure whose text carries the
// status as "0x" + two upper-case hex digits and its CTAP name.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ctap2/authenticator_info.hpp"
#include "ctaphid/connection.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/value.hpp"
#include "qvd/clock.hpp"
#include "qvd/hid.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

inline constexpr std::uint8_t kCmdGetInfo = 0x04;

// A request as it travels: the command byte, then the parameters' canonical CBOR.
std::vector<std::uint8_t> encode_request(std::uint8_t command, const std::optional<cbor::Value>& parameters);

// One request (command byte first) on an open connection: the reply after its status byte once
// that status says success; a non-zero status fails as ctap_client_status_failure.
Result<std::vector<std::uint8_t>> send_request(ctaphid::Connection& connection, std::span<const std::uint8_t> request);

// One command with optional CBOR parameters on an open connection: the reply's CBOR item (absent
// when the key sent only the status byte), or the failure.
Result<std::optional<cbor::Value>> call(ctaphid::Connection& connection, std::uint8_t command,
                                        const std::optional<cbor::Value>& parameters,
                                        const cbor::ReadOptions& read_options = {});

// getInfo on an open connection.
Result<AuthenticatorInfo> get_info(ctaphid::Connection& connection);

struct ClientSettings {
  // Keys before CTAP 2.1 know credential management and bio enrollment only under their
  // preview command numbers (0x41, 0x40); the standard ones are 0x0A and 0x09.
  bool credential_management_preview = true;
  bool bio_enrollment_preview = true;
};

class Device {
 public:
  // Opens the HID device at path and allocates a CTAPHID channel on it.
  static Result<Device> open(HidBackend& hid, Clock& clock, const std::string& path, ClientSettings settings);

  // Sends getInfo and remembers the reply.
  Result<AuthenticatorInfo> get_info();
  // The getInfo reply read last on this device; sends getInfo when none was read yet.
  Result<AuthenticatorInfo> info();
  // The same without sending anything: nullptr when no getInfo was read.
  const AuthenticatorInfo* known_info() const { return info_ ? &*info_ : nullptr; }

  // Sends one CTAP2 command with optional CBOR parameters. Answers the reply's CBOR item
  // (absent when the key sent only the status byte), or the failure.
  Result<std::optional<cbor::Value>> call(std::uint8_t command, const std::optional<cbor::Value>& parameters,
                                          const cbor::ReadOptions& read_options = {});
  // call() for the commands that answer a map: the empty map when the key sent only the status
  // byte; any other item fails as "<command_name>: the reply is not a map".
  Result<cbor::Value> call_for_map(std::uint8_t command, const cbor::Value& parameters, std::string_view command_name,
                                   const cbor::ReadOptions& read_options = {});

  ClientSettings& settings() { return settings_; }
  const ClientSettings& settings() const { return settings_; }
  ctaphid::Connection& connection() { return connection_; }

 private:
  Device(ctaphid::Connection connection, ClientSettings settings)
      : connection_(std::move(connection)), settings_(settings) {}

  ctaphid::Connection connection_;
  ClientSettings settings_;
  std::optional<AuthenticatorInfo> info_;
};

}  // namespace qvd::ctap2
