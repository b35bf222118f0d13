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

Result<std::vector<std::uint8_t>> send_request(ctaphid::Connection& connection, std::span<const std::uint8_t> request) {
  auto reply = ctaphid::ctaphid_cbor(connection, request);
  if (!reply) return reply.failure();
  const std::uint8_t status = reply->front();
  if (status != kStatusOk) return ctap_client_status_failure(status);
  reply->erase(reply->begin());
  return reply;
}

Result<std::optional<cbor::Value>> call(ctaphid::Connection& connection, std::uint8_t command,
                                        const std::optional<cbor::Value>& parameters,
                                        const cbor::ReadOptions& read_options) {
  auto reply = send_request(connection, encode_request(command, parameters));
  if (!reply) return reply.failure();
  if (reply->empty()) return std::optional<cbor::Value>();
  auto item = cbor::decode(*reply, read_options);
  if (!item) return with_prefix("CTAP2 reply is not valid CBOR: ", item.failure());
  return std::optional<cbor::Value>(std::move(*item));
}

Result<AuthenticatorInfo> get_info(ctaphid::Connection& connection) {
  auto reply = send_request(connection, encode_request(kCmdGetInfo, std::nullopt));
  if (!reply) return reply.failure();
  // getInfo is read leniently: real keys repeat options and do not always sort their maps.
  return parse_authenticator_info(*reply);
}

Result<Device> Device::open(HidBackend& hid, Clock& clock, const std::string& path, ClientSettings settings) {
  auto device = hid.open(path);
  if (!device) return device.failure();
  ctaphid::Connection connection{.device = std::move(*device), .clock = &clock};
  if (auto allocated = ctaphid::ctaphid_init(connection); !allocated) return allocated.failure();
  return Device(std::move(connection), settings);
}

Result<std::optional<cbor::Value>> Device::call(std::uint8_t command, const std::optional<cbor::Value>& parameters,
                                                const cbor::ReadOptions& read_options) {
  return ctap2::call(connection_, command, parameters, read_options);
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
  auto info = ctap2::get_info(connection_);
  if (info) info_ = *info;
  return info;
}

Result<AuthenticatorInfo> Device::info() {
  if (info_) return *info_;
  return get_info();
}

}  // namespace qvd::ctap2
