// Fuzzes the factory reset's own CTAPHID exchange with the reads a key may give it: its channel
// allocation, packets of other channels and other programs' INIT replies, keep-alives while the
// key waits for the touch, ERROR packets, short, cut and failed reads, the CTAPHID_CANCEL after
// the read limit and the key's final status.
//
// Input: the failing write (none from 0x08 on), then the reads as replay_device.hpp describes
// them. The answer is null or a failure, never the internal-error text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fido/messages.hpp"
#include "fuzz_check.hpp"
#include "qvd/service.hpp"
#include "replay_device.hpp"

constexpr qvd::EventSink kNoEvents{nullptr, &qvd::discard_event};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> input(data, size);
  fuzz::ReplayClock clock;
  auto device = std::make_unique<fuzz::ReplayDevice>(input.subspan(1), clock);
  if (input[0] < 0x08) device->fail_write(input[0]);
  fuzz::ReplayBackend backend(std::move(device));
  qvd::DeviceService service(backend, clock);

  const qvd::ServiceAnswer answer = service.handle_request(qvd::ResetDevice{}, kNoEvents);
  if (!answer) {
    FUZZ_CHECK(!answer.error().starts_with(qvd::fido::kInternalErrorLeadIn));
    return 0;
  }
  FUZZ_CHECK(answer->is_null());
  return 0;
}
