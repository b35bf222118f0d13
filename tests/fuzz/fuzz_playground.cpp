// Fuzzes the playground from the page's request to the key's replies: the request read as the
// page sends it (registration, authentication with its knownCredentials, whose public keys check
// the assertions' signatures, and the PIN requirement), then run against a key whose replies
// the input scripts (getInfo, the PIN token's exchanges, makeCredential with its COSE key and
// attestation, getAssertion).
//
// Input: the request kind, the key's CTAPHID capability flags, a two-byte big-endian length and
// that many bytes of the request's JSON text, then the key's replies as scripted_key.hpp
// describes them. A request that does not read is refused with a text naming the member; one
// that reads runs, and no answer may be the internal-error text (an exception escaped a reader);
// every answer writes as JSON.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "devtools/playground_requests.hpp"
#include "fido/messages.hpp"
#include "fuzz_check.hpp"
#include "input_reader.hpp"
#include "qvd/service.hpp"
#include "scripted_key.hpp"

namespace {

qvd::Result<qvd::ServiceRequest> read_request(std::uint8_t kind, const qvd::Json& json) {
  switch (kind % 3) {
    case 0: {
      auto request = zo::devtools::read_playground_register_request(json);
      if (!request) return request.failure();
      return qvd::ServiceRequest(qvd::PlaygroundRegister{std::move(*request)});
    }
    case 1: {
      auto request = zo::devtools::read_playground_authenticate_request(json);
      if (!request) return request.failure();
      return qvd::ServiceRequest(qvd::PlaygroundAuthenticate{std::move(*request)});
    }
    default: {
      auto request = zo::devtools::read_playground_pin_check_request(json);
      if (!request) return request.failure();
      return qvd::ServiceRequest(qvd::PlaygroundPinRequirement{std::move(*request)});
    }
  }
}

constexpr qvd::EventSink kNoEvents{nullptr, &qvd::discard_event};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader input(data, size);
  const std::uint8_t kind = static_cast<std::uint8_t>(input.number(1));
  const std::uint8_t capabilities = static_cast<std::uint8_t>(input.number(1));
  const std::string_view text = input.bytes(input.number(2));
  const qvd::Json json = qvd::Json::parse(text, nullptr, false);
  if (json.is_discarded()) return 0;

  auto request = read_request(kind, json);
  if (!request) {
    FUZZ_CHECK(!request.error().empty());
    return 0;
  }
  const std::string_view replies = input.bytes(size);
  fuzz::ReplayClock clock;
  fuzz::ReplyScript script(std::span(reinterpret_cast<const std::uint8_t*>(replies.data()), replies.size()));
  fuzz::ScriptedBackend backend(script, clock, capabilities);
  qvd::DeviceService service(backend, clock);
  const qvd::ServiceAnswer answer = service.handle_request(std::move(*request), kNoEvents);
  if (!answer) {
    FUZZ_CHECK(!answer.error().starts_with(qvd::fido::kInternalErrorLeadIn));
    return 0;
  }
  static_cast<void>(answer->dump());
  return 0;
}
