#include "console/reply_assembly.hpp"

#include <algorithm>

namespace qvd::console {
namespace {

constexpr std::size_t kShortestPacket = 7;  // channel, command, byte count

std::size_t byte_count(std::span<const std::uint8_t> report) {
  return (std::size_t{report[ctaphid::kPacketLengthOffset]} << 8) | report[ctaphid::kPacketLengthOffset + 1];
}

}  // namespace

std::optional<ConsoleReport> console_report(std::span<const std::uint8_t> buffer, int read,
                                            const ctaphid::ChannelId& cid) {
  if (read < static_cast<int>(kShortestPacket)) return std::nullopt;
  const auto length = std::min(static_cast<std::size_t>(read), buffer.size());
  const std::size_t start = length == kHidOutputReportSize && buffer[0] == 0 ? 1 : 0;
  const auto report = buffer.subspan(start);
  if (!std::equal(cid.begin(), cid.end(), report.begin())) return std::nullopt;
  return ConsoleReport{report, length - start};
}

ReplyAssembly::Taken ReplyAssembly::take(std::span<const std::uint8_t> buffer, int read) {
  const auto report = console_report(buffer, read, cid_);
  if (!report) return {};
  const std::uint8_t command = report->report[ctaphid::kPacketCommandOffset];
  const auto packet = report->report.first(report->length);
  if (command == ctaphid::kCmdKeepalive || command == ctaphid::kCmdError) {
    const std::uint8_t value = report->report[ctaphid::kPacketInitDataOffset];
    const bool keepalive = command == ctaphid::kCmdKeepalive;
    trace_->read({keepalive ? "keepalive" : "error", command, std::nullopt, 1}, cid_, packet);
    return {keepalive ? Step::Keepalive : Step::Error, value};
  }
  return begun_ ? continue_reply(*report) : begin(*report);
}

ReplyAssembly::Taken ReplyAssembly::begin(const ConsoleReport& report) {
  begun_ = true;
  reply_command_ = report.report[ctaphid::kPacketCommandOffset];
  expected_ = byte_count(report.report);
  const std::size_t taken = std::min(expected_, report.length - ctaphid::kPacketInitDataOffset);
  const auto data = report.report.subspan(ctaphid::kPacketInitDataOffset, taken);
  collected_.assign(data.begin(), data.end());
  trace_->read({"response_init", reply_command_, std::nullopt, expected_}, cid_, report.report.first(report.length));
  return {collected_.size() >= expected_ ? Step::Finished : Step::Partial};
}

ReplyAssembly::Taken ReplyAssembly::continue_reply(const ConsoleReport& report) {
  const std::uint8_t sequence = report.report[ctaphid::kPacketSeqOffset];
  const std::size_t wanted = expected_ > collected_.size() ? expected_ - collected_.size() : 0;
  const std::size_t taken = std::min(wanted, report.length - ctaphid::kPacketContinuationDataOffset);
  const auto data = report.report.subspan(ctaphid::kPacketContinuationDataOffset, taken);
  collected_.insert(collected_.end(), data.begin(), data.end());
  trace_->read({"response_cont", std::nullopt, sequence, taken}, cid_, report.report.first(report.length));
  return {collected_.size() >= expected_ ? Step::Finished : Step::Partial};
}

}  // namespace qvd::console
