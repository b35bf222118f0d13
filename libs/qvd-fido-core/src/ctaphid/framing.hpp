#pragma once
// CTAPHID framing: cutting a message into HID output reports and finding the packet header
// in what a read delivered.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qvd/hid.hpp"

namespace qvd::ctaphid {

using ChannelId = std::array<std::uint8_t, 4>;
inline constexpr ChannelId kBroadcastChannel{0xFF, 0xFF, 0xFF, 0xFF};

inline constexpr std::uint8_t kCmdPing = 0x81;
inline constexpr std::uint8_t kCmdMsg = 0x83;
inline constexpr std::uint8_t kCmdInit = 0x86;
inline constexpr std::uint8_t kCmdWink = 0x88;
inline constexpr std::uint8_t kCmdCbor = 0x90;
inline constexpr std::uint8_t kCmdCancel = 0x91;
inline constexpr std::uint8_t kCmdKeepalive = 0xBB;
inline constexpr std::uint8_t kCmdError = 0xBF;

inline constexpr std::uint8_t kCapabilityWink = 0x01;
inline constexpr std::uint8_t kCapabilityCbor = 0x04;
inline constexpr std::uint8_t kCapabilityNmsg = 0x08;

// Offsets in a received packet, counted from its header (the channel id).
inline constexpr std::size_t kPacketCommandOffset = 4;        // initialisation packet
inline constexpr std::size_t kPacketLengthOffset = 5;         // BCNT, big-endian, two bytes
inline constexpr std::size_t kPacketInitDataOffset = 7;
inline constexpr std::size_t kPacketSeqOffset = 4;            // continuation packet
inline constexpr std::size_t kPacketContinuationDataOffset = 5;
// A read shorter than the channel id and the command (or sequence) byte carries no packet.
inline constexpr std::size_t kPacketHeaderSize = 5;

inline constexpr std::uint8_t kMaxSequence = 0x7F;  // followed by 0

// The nonce an INIT request carries.
inline constexpr std::size_t kInitNonceSize = 8;
// An INIT reply: the nonce echoed (8), the new channel (4), protocol and device versions (4),
// capabilities (1).
inline constexpr std::size_t kInitReplyMinSize = 17;

inline constexpr std::size_t kInitDataSize = 57;
inline constexpr std::size_t kContinuationDataSize = 59;
// One initialisation packet and 128 continuation packets: the most a sequence number can count.
inline constexpr std::size_t kMaxMessageSize = kInitDataSize + 128 * kContinuationDataSize;  // 7,609

using OutputReport = std::array<std::uint8_t, kHidOutputReportSize>;

// The output reports (report id 0 first) that carry one message. The caller makes sure the
// message is at most kMaxMessageSize bytes.
std::vector<OutputReport> ctaphid_frame_packets(const ChannelId& cid, std::uint8_t command,
                                                std::span<const std::uint8_t> message);

// Where the packet header (its channel id) starts in a read of `read` bytes: 1 when the read
// carries the report id in front, else 0. `cid` is the channel the caller expects; a packet of
// another channel read as 65 bytes is recognised by its leading report id 0.
std::size_t locate_packet_header(std::span<const std::uint8_t> buffer, std::size_t read, const ChannelId& cid);

}  // namespace qvd::ctaphid
