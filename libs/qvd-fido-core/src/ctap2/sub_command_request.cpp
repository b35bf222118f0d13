#include "ctap2/sub_command_request.hpp"

#include "ctap2/cbor_members.hpp"
#include "qvd/cbor/writer.hpp"

namespace qvd::ctap2 {
namespace {

constexpr std::int64_t kSubCommandMember = 0x01;
constexpr std::int64_t kSubCommandParamsMember = 0x02;
constexpr std::int64_t kProtocolMember = 0x03;
constexpr std::int64_t kPinUvAuthParamMember = 0x04;

}  // namespace

cbor::Map sub_command_request(std::uint8_t sub_command, const std::optional<cbor::Value>& params) {
  cbor::Map request;
  request.emplace_back(integer(kSubCommandMember), integer(sub_command));
  if (params) request.emplace_back(integer(kSubCommandParamsMember), *params);
  return request;
}

std::vector<std::uint8_t> sub_command_message(std::vector<std::uint8_t> prefix, std::uint8_t sub_command,
                                              const std::optional<cbor::Value>& params) {
  prefix.push_back(sub_command);
  if (params) {
    const cbor::Bytes encoded = cbor::encode(*params);
    prefix.insert(prefix.end(), encoded.begin(), encoded.end());
  }
  return prefix;
}

Result<cbor::Map> authenticated_sub_command_request(const PinUvAuthToken& token, std::vector<std::uint8_t> message,
                                                    std::uint8_t sub_command, const std::optional<cbor::Value>& params) {
  message = sub_command_message(std::move(message), sub_command, params);
  auto auth = token.authenticate(message);
  if (!auth) return auth.failure();
  cbor::Map request = sub_command_request(sub_command, params);
  request.emplace_back(integer(kProtocolMember), integer(static_cast<std::int64_t>(token.protocol)));
  request.emplace_back(integer(kPinUvAuthParamMember), bytes(*auth));
  return request;
}

}  // namespace qvd::ctap2
