// Talking to key programs through the socket HID layer with the core's own CTAPHID and CTAP2
// code: channel allocation, getInfo of every preset, long messages, reopening, several handles.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "ctap2/client.hpp"
#include "ctaphid/connection.hpp"
#include "ctaphid/framing.hpp"
#include "ctaphid/transaction.hpp"
#include "qvd/clock.hpp"
#include "softkey/key_config.hpp"
#include "testkeys/key_folder.hpp"

namespace zo::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Only guards against a hang: a key program answers in milliseconds.
constexpr int kReadTimeoutMs = 5000;

struct PresetCase {
  const char* preset;
  softkey::KeyConfig config;
};

std::string version_text(const softkey::DeviceVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.build);
}

class EveryPreset : public ::testing::TestWithParam<PresetCase> {};

TEST_P(EveryPreset, AllocatesAChannelAndAnswersGetInfoAsConfigured) {
  const PresetCase& preset = GetParam();
  KeyFolder folder;
  ASSERT_TRUE(folder.plug("key", preset.preset));
  auto device = folder.backend().open(folder.path_of("key"));
  ASSERT_TRUE(device.ok()) << device.error();
  qvd::ctaphid::Connection connection{.device = std::move(*device), .clock = &qvd::system_clock()};
  auto allocated = qvd::ctaphid::ctaphid_init(connection);
  ASSERT_TRUE(allocated.ok()) << allocated.error();
  EXPECT_NE(connection.cid, qvd::ctaphid::kBroadcastChannel);
  EXPECT_EQ(connection.capabilities, preset.config.capabilities);
  EXPECT_EQ(connection.device_version, version_text(preset.config.device_version));

  const softkey::InfoShape* shape = preset.config.info_shape();
  if (!preset.config.has_capability(softkey::kCapCbor)) {
    auto reply = qvd::ctaphid::ctaphid_cbor(connection, Bytes{qvd::ctap2::kCmdGetInfo});
    EXPECT_FALSE(reply.ok()) << "a key without the CBOR capability answered CTAPHID_CBOR";
    return;
  }
  ASSERT_NE(shape, nullptr);
  auto info = qvd::ctap2::Device::open(folder.backend(), qvd::system_clock(), folder.path_of("key"), {});
  ASSERT_TRUE(info.ok()) << info.error();
  auto read = info->get_info();
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->versions, shape->versions);
  EXPECT_EQ(read->aaguid, Bytes(shape->aaguid.begin(), shape->aaguid.end()));
  EXPECT_EQ(read->max_msg_size, shape->max_msg_size);
}

INSTANTIATE_TEST_SUITE_P(KeyProgram, EveryPreset,
                         ::testing::Values(PresetCase{"ctap21", softkey::KeyConfig::ctap21()},
                                           PresetCase{"ctap21-pre", softkey::KeyConfig::ctap21_pre()},
                                           PresetCase{"ctap20", softkey::KeyConfig::ctap20()},
                                           PresetCase{"u2f-only", softkey::KeyConfig::u2f_only()}),
                         [](const auto& info) {
                           std::string name = info.param.preset;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(Transport, AnswersAgainAfterEveryReopen) {
  // The device service opens the key afresh for every request.
  KeyFolder folder;
  ASSERT_TRUE(folder.plug("key", "ctap21"));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto device = qvd::ctap2::Device::open(folder.backend(), qvd::system_clock(), folder.path_of("key"), {});
    ASSERT_TRUE(device.ok()) << device.error();
    auto info = device->get_info();
    ASSERT_TRUE(info.ok()) << info.error();
    EXPECT_EQ(info->versions, softkey::KeyConfig::ctap21().info_shape()->versions);
  }
}

TEST(Transport, CarriesMessagesOfManyPacketsBothWays) {
  KeyFolder folder;
  ASSERT_TRUE(folder.plug("key", "ctap20"));
  auto device = folder.backend().open(folder.path_of("key"));
  ASSERT_TRUE(device.ok()) << device.error();
  qvd::ctaphid::Connection connection{.device = std::move(*device), .clock = &qvd::system_clock()};
  ASSERT_TRUE(qvd::ctaphid::ctaphid_init(connection).ok());
  Bytes message(3000);
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 7 + 1);
  auto echoed = qvd::ctaphid::ctaphid_transact(*connection.device, qvd::system_clock(), connection.cid,
                                               qvd::ctaphid::kCmdPing, message, std::chrono::seconds(5));
  ASSERT_TRUE(echoed.ok()) << echoed.error();
  EXPECT_EQ(*echoed, message);
}

qvd::ctaphid::OutputReport init_request(std::uint8_t first_nonce_byte) {
  Bytes nonce{first_nonce_byte, 2, 3, 4, 5, 6, 7, 8};
  return qvd::ctaphid::ctaphid_frame_packets(qvd::ctaphid::kBroadcastChannel, qvd::ctaphid::kCmdInit, nonce).front();
}

// Whether `report` (64 bytes, no report id) is the INIT reply to init_request(first_nonce_byte).
bool is_init_reply(std::span<const std::uint8_t> report, std::uint8_t first_nonce_byte) {
  const qvd::ctaphid::OutputReport request = init_request(first_nonce_byte);
  return report[qvd::ctaphid::kPacketCommandOffset] == qvd::ctaphid::kCmdInit &&
         std::equal(request.begin() + 1 + qvd::ctaphid::kPacketInitDataOffset,
                    request.begin() + 1 + qvd::ctaphid::kPacketInitDataOffset + 8,
                    report.begin() + qvd::ctaphid::kPacketInitDataOffset);
}

TEST(Transport, EveryOpenHandleGetsEveryReportLikeAHidrawNode) {
  KeyFolder folder;
  ASSERT_TRUE(folder.plug("key", "ctap21"));
  auto asking = folder.backend().open(folder.path_of("key"));
  auto listening = folder.backend().open(folder.path_of("key"));
  ASSERT_TRUE(asking.ok() && listening.ok());
  const auto read_init_reply = [](qvd::HidDevice& handle, std::uint8_t first_nonce_byte) {
    std::array<std::uint8_t, qvd::kHidOutputReportSize> report{};
    ASSERT_EQ(handle.read(report, kReadTimeoutMs), static_cast<int>(qvd::kHidReportSize)) << handle.last_error();
    EXPECT_TRUE(is_init_reply(report, first_nonce_byte));
  };
  // A connect returns before the key program has taken the connection in; a reply the
  // listening handle gets proves both are in (they are taken in the order they came).
  const qvd::ctaphid::OutputReport knock = init_request(0xB2);
  ASSERT_EQ((*listening)->write(knock), static_cast<int>(knock.size())) << (*listening)->last_error();
  for (auto* handle : {&*listening, &*asking}) read_init_reply(**handle, 0xB2);

  const qvd::ctaphid::OutputReport request = init_request(0xA1);
  ASSERT_EQ((*asking)->write(request), static_cast<int>(request.size())) << (*asking)->last_error();
  for (auto* handle : {&*asking, &*listening}) read_init_reply(**handle, 0xA1);
}

TEST(Transport, AFrameArrivingInPiecesIsOneReport) {
  KeyFolder folder;
  ASSERT_TRUE(folder.plug("key", "ctap21"));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, folder.path_of("key").c_str(), sizeof(address.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

  const qvd::ctaphid::OutputReport request = init_request(0xB2);
  for (const auto& [from, to] : {std::pair{1, 11}, std::pair{11, 40}, std::pair{40, 65}}) {
    ASSERT_EQ(::send(fd, request.data() + from, static_cast<std::size_t>(to - from), 0), to - from);
    // Lets the key program read each piece on its own; the outcome must not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::array<std::uint8_t, qvd::kHidReportSize> report{};
  std::size_t received = 0;
  while (received < report.size()) {
    pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
    ASSERT_EQ(::poll(&waiting, 1, kReadTimeoutMs), 1) << "no reply";
    const ssize_t count = ::recv(fd, report.data() + received, report.size() - received, 0);
    ASSERT_GT(count, 0);
    received += static_cast<std::size_t>(count);
  }
  EXPECT_TRUE(is_init_reply(report, 0xB2));
  ::close(fd);
}

}  // namespace
}  // namespace zo::testing
