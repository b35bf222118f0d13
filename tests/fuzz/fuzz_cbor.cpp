// Fuzzes the CBOR reader in both its lenient and its canonical mode. Whatever the reader
// accepts must survive the writer: the written bytes read back under the canonical mode, write
// to the same bytes again, and canonical input is written back unchanged.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/writer.hpp"

namespace {

using qvd::cbor::Bytes;
using qvd::cbor::ReadOptions;

void check_round_trip(std::span<const std::uint8_t> input, const ReadOptions& options) {
  const auto first = qvd::cbor::decode(input, options);
  if (!first) return;
  const Bytes written = qvd::cbor::encode(*first);

  ReadOptions canonical = options;
  canonical.require_canonical = true;
  const auto second = qvd::cbor::decode(written, canonical);
  if (!second) std::abort();
  if (qvd::cbor::encode(*second) != written) std::abort();
  // Reading canonical bytes is exact: writing them back gives the input again. (Values are not
  // compared directly, since NaN never equals itself and lenient reading keeps wire order.)
  if (options.require_canonical && !std::equal(input.begin(), input.end(), written.begin(), written.end())) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  // Lenient with the deep bound used for key-agreement replies, so deep nesting is exercised too.
  ReadOptions lenient;
  lenient.max_depth = 256;
  lenient.allow_duplicate_keys = true;
  check_round_trip(input, lenient);

  ReadOptions strict;
  strict.require_canonical = true;
  check_round_trip(input, strict);

  // The default options, as most callers use them.
  check_round_trip(input, ReadOptions{});
  return 0;
}
