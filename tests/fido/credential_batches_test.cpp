// Cutting credential id lists into the batches a key takes, the limits read from a key's getInfo
// (held to the sizes CTAP and CTAPHID give, not to the code's own), and the fresh challenges of
// the ledger's and the backup's requests.

#include "fido/credential_batches.hpp"

#include <gtest/gtest.h>

#include <set>

#include "fido/challenge.hpp"

namespace qvd::fido {
namespace {

// Ids of the given sizes, each filled with its position.
CredentialIds ids_of_sizes(const std::vector<std::size_t>& sizes) {
  CredentialIds ids;
  for (std::size_t i = 0; i < sizes.size(); ++i) ids.emplace_back(sizes[i], static_cast<std::uint8_t>(i));
  return ids;
}

// A request that costs 10 bytes and then each id's size.
std::size_t request_size(const CredentialIds& batch) {
  std::size_t size = 10;
  for (const auto& id : batch) size += id.size();
  return size;
}

struct BatchCase {
  const char* name;
  std::vector<std::size_t> id_sizes;
  ListLimits limits;
  std::vector<std::size_t> batch_lengths;
};

class CredentialBatches : public ::testing::TestWithParam<BatchCase> {};

TEST_P(CredentialBatches, KeepTheOrderAndTheLimits) {
  const BatchCase& c = GetParam();
  const CredentialIds ids = ids_of_sizes(c.id_sizes);
  const auto batches = credential_batches(ids, c.limits, request_size);
  std::vector<std::size_t> lengths;
  CredentialIds joined;
  for (const auto& batch : batches) {
    lengths.push_back(batch.size());
    joined.insert(joined.end(), batch.begin(), batch.end());
  }
  EXPECT_EQ(lengths, c.batch_lengths);
  EXPECT_EQ(joined, ids);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CredentialBatches,
    ::testing::Values(
        BatchCase{"empty", {}, {.max_count = 2, .max_message_size = 100}, {}},
        BatchCase{"within_both", {10, 10, 10}, {.max_count = 8, .max_message_size = 100}, {3}},
        BatchCase{"nine_by_two", {5, 5, 5, 5, 5, 5, 5, 5, 5}, {.max_count = 2, .max_message_size = 1000}, {2, 2, 2, 2, 1}},
        BatchCase{"no_count_reported", {5, 5, 5, 5, 5}, {.max_count = std::nullopt, .max_message_size = 1000}, {5}},
        BatchCase{"by_size", {30, 30, 30, 30}, {.max_count = std::nullopt, .max_message_size = 75}, {2, 2}},
        BatchCase{"size_exactly_at_the_limit", {45, 45}, {.max_count = std::nullopt, .max_message_size = 100}, {2}},
        BatchCase{"an_id_too_large_for_any_batch", {10, 200, 10}, {.max_count = 4, .max_message_size = 100}, {1, 1, 1}},
        BatchCase{"count_and_size_together", {20, 20, 20, 60, 5}, {.max_count = 2, .max_message_size = 80}, {2, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// One CTAPHID message: an initialisation packet of 57 data bytes and at most 128 continuation
// packets (sequence numbers 0 to 0x7F) of 59 each.
constexpr std::uint64_t kOneCtaphidMessage = 57 + 128 * 59;

struct LimitsCase {
  const char* name;
  std::optional<std::uint64_t> max_msg_size;         // getInfo 0x05
  std::optional<std::uint64_t> max_count_in_list;    // getInfo 0x07
  std::uint64_t message_size;
  std::optional<std::uint64_t> count;
};

class ReportedLimits : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(ReportedLimits, AreTheKeysWithinOneCtaphidMessage) {
  const LimitsCase& c = GetParam();
  ctap2::AuthenticatorInfo info;
  info.max_msg_size = c.max_msg_size;
  info.max_credential_count_in_list = c.max_count_in_list;
  const ListLimits limits = list_limits(info);
  EXPECT_EQ(limits.max_message_size, c.message_size);
  EXPECT_EQ(limits.max_count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    GetInfo, ReportedLimits,
    ::testing::Values(
        // No maxMsgSize, or 0 (which keys send for "none"): nothing smaller than the transport's.
        LimitsCase{"nothing_reported", std::nullopt, std::nullopt, 7609, std::nullopt},
        LimitsCase{"message_size_zero", 0, std::nullopt, 7609, std::nullopt},
        LimitsCase{"as_reported", 1200, 8, 1200, 8},
        LimitsCase{"count_alone", std::nullopt, 2, 7609, 2},
        LimitsCase{"one_message_exactly", kOneCtaphidMessage, std::nullopt, 7609, std::nullopt},
        LimitsCase{"more_than_one_message", 65535, 20, 7609, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Challenge, IsOneUuidWrittenTwice) {
  Uuid uuid{};
  for (std::size_t i = 0; i < uuid.size(); ++i) uuid[i] = static_cast<std::uint8_t>(0xF0 + i);
  const Challenge challenge = backup_challenge_from_uuid(uuid);
  EXPECT_TRUE(std::equal(uuid.begin(), uuid.end(), challenge.begin()));
  EXPECT_TRUE(std::equal(uuid.begin(), uuid.end(), challenge.begin() + 16));
}

TEST(Challenge, IsFreshEachTimeAndAVersionFourUuid) {
  std::set<Challenge> seen;
  for (int i = 0; i < 100; ++i) {
    auto challenge = fresh_challenge();
    ASSERT_TRUE(challenge.ok()) << challenge.error();
    EXPECT_EQ((*challenge)[6] & 0xF0, 0x40);
    EXPECT_EQ((*challenge)[8] & 0xC0, 0x80);
    EXPECT_TRUE(std::equal(challenge->begin(), challenge->begin() + 16, challenge->begin() + 16));
    seen.insert(*challenge);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace qvd::fido
