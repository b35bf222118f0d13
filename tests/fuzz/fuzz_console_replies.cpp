// Arbitrary reports against the raw CTAP console: its channel allocation, the reply read packet
// by packet (keep-alives, ERROR packets, other channels, short and cut replies, failed reads),
// the cancel after the read limit, and the answer built from whatever came, CBOR body included.
//
// Input: command type, payload length, time-out, failing write, then the reads as
// replay_device.hpp describes them.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "console/raw_console.hpp"
#include "ctaphid/framing.hpp"
#include "replay_device.hpp"

namespace {

constexpr std::size_t kHeaderSize = 4;
constexpr const char* kCommandTypes[] = {"cbor", "msg", "wink", "ping", "init", "raw", "Other"};

void check(bool condition) {
  if (!condition) std::abort();
}

void emitted(void*, std::string_view event, qvd::Json payload) {
  check(event == "ctap-keepalive" && payload["message"].is_string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize) return 0;
  const std::span<const std::uint8_t> input(data, size);
  fuzz::ReplayClock clock;
  auto device = std::make_unique<fuzz::ReplayDevice>(input.subspan(kHeaderSize), clock);
  if (input[3] < 0x08) device->fail_write(input[3]);
  const fuzz::ReplayDevice& replay = *device;
  fuzz::ReplayBackend backend(std::move(device));
  qvd::DeviceService service(backend, clock);

  const std::size_t payload_bytes = input[1] * 31u;  // up to 7,905: past the longest message too
  qvd::CtapCommandRequest request{
      .command_type = kCommandTypes[input[0] % std::size(kCommandTypes)],
      .cmd_code = input[0] >> 3,
      .payload_hex = std::string(2 * payload_bytes, 'a'),
      .timeout_ms = input[2] * 250u,
  };
  const auto answer = service.handle_request(qvd::ExecuteCtapCommand{request}, qvd::EventSink{nullptr, &emitted});
  if (payload_bytes > qvd::ctaphid::kMaxMessageSize) check(!answer.ok() && replay.writes() == 0);
  if (!answer.ok()) return 0;
  const qvd::Json& response = *answer;
  check(response["responseHex"].get<std::string>().size() == 2 * response["responseLen"].get<std::size_t>());
  check(response["packets"].size() >= 3);
  (void)response.dump();
  return 0;
}
