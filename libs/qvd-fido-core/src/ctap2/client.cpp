#include "ctap2/client.hpp"

#include <string>

#include "ctap2/status.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/writer.hpp"

namespace qvd::ctap2 {

std::vector<std::uint8_t> encode_request(std::uint8_t command, const std::optional<cbor::Value>& parameters) {
  std::vector<std::uint8_t> request{command};
  if (parameters) {
    const cbor::Bytes encoded = cbor::encode(*parameters);
    request.insert(request.end(), encoded.begin(), encoded.end());
  }
  return request;
}

namespace {

// The whole reply, its status byte first, once that status says success.
Result<std::vector<std::uint8_t>> successful_reply(ctaphid::Connection& connection, std::uint8_t command,
                                                   const std::optional<cbor::Value>& parameters) {
  auto reply = ctaphid::ctaphid_cbor(connection, encode_request(command, parameters));
  if (!reply) return reply.failure();
  const std::uint8_t status = reply->front();
  if (status != kStatusOk) return ctap_client_status_failure(status);
  return reply;
}

}  // namespace

Result<Device> Device::open(HidBackend& hid, Clock& clock, const std::string& path, ClientSettings settings) {
  auto device = hid.open(path);
  if (!device) return device.failure();
  ctaphid::Connection connection{.device = std::move(*device), .clock = &clock};
  if (auto allocated = ctaphid::ctaphid_init(connection); !allocated) return allocated.failure();
  return Device(std::move(connection), settings);
}

Result<std::optional<cbor::Value>> Device::call(std::uint8_t command, const std::optional<cbor::Value>& parameters,
                                                const cbor::ReadOptions& read_options) {
  auto reply = successful_reply(connection_, command, parameters);
  if (!reply) return reply.failure();
  if (reply->size() == 1) return std::optional<cbor::Value>();
  auto item = cbor::decode(std::span(*reply).subspan(1), read_options);
  if (!item) return with_prefix("CTAP2 reply is not valid CBOR: ", item.failure());
  return std::optional<cbor::Value>(std::move(*item));
}

Result<cbor::Value> Device::call_for_map(std::uint8_t command, const cbor::Value& parameters,
                                        std::string_view command_name, const cbor::ReadOptions& read_options) {
  auto reply = call(command, parameters, read_options);
  if (!reply) return reply.failure();
  if (!*reply) return cbor::Value::map({});
  if (!(*reply)->as_map()) return fail(std::string(command_name) + ": the reply is not a map");
  return std::move(**reply);
}

Result<AuthenticatorInfo> Device::get_info() {
  auto reply = successful_reply(connection_, kCmdGetInfo, std::nullopt);
  if (!reply) return reply.failure();
  // getInfo is read leniently: real keys repeat options and do not always sort their maps.
  auto info = parse_authenticator_info(std::span(*reply).subspan(1));
  if (info) info_ = *info;
  return info;
}

Result<AuthenticatorInfo> Device::info() {
  if (info_) return *info_;
  return get_info();
}

}  // namespace qvd::ctap2
