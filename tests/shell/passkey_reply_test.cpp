// The passkey records as the application reads them from the device service and writes them
// for the page: the two counts within 32 bits, each passkey with its seven texts, members of
// other names dropped, one unreadable passkey making the whole list unreadable.

#include <string>

#include <gtest/gtest.h>

#include "device/readers/passkeys.hpp"

namespace {

using qvd::Json;

std::string metadata_read_and_written(const Json& reply) {
  const auto metadata = zo::device::readers::passkey_metadata(reply);
  return metadata ? zo::device::to_json(*metadata).dump() : "unreadable: " + metadata.error();
}

std::string list_read_and_written(const Json& reply) {
  const auto passkeys = zo::device::readers::passkey_list(reply);
  return passkeys ? zo::device::to_json(*passkeys).dump() : "unreadable: " + passkeys.error();
}

Json counts(Json existing, Json remaining) {
  return Json{{"existingResidentCredentialsCount", std::move(existing)},
              {"maxPossibleRemainingResidentCredentialsCount", std::move(remaining)}};
}

struct MetadataCase {
  std::string name;
  Json reply;
  std::string expected;
};

class PasskeyMetadataReplyTest : public ::testing::TestWithParam<MetadataCase> {};

TEST_P(PasskeyMetadataReplyTest, ReadsBothCountsWithin32Bits) {
  EXPECT_EQ(metadata_read_and_written(GetParam().reply), GetParam().expected);
}

const std::string kCountRange = "expected an integer from 0 to 4294967295";

INSTANTIATE_TEST_SUITE_P(
    Cases, PasskeyMetadataReplyTest,
    ::testing::Values(
        MetadataCase{"Zero", counts(0, 0),
                     R"({"existingResidentCredentialsCount":0,"maxPossibleRemainingResidentCredentialsCount":0})"},
        MetadataCase{"Largest", counts(4294967295U, 25),
                     R"({"existingResidentCredentialsCount":4294967295,)"
                     R"("maxPossibleRemainingResidentCredentialsCount":25})"},
        MetadataCase{"MembersInAnotherOrderAndAnUnknownOne",
                     Json{{"maxPossibleRemainingResidentCredentialsCount", 25},
                          {"rpCount", 3},
                          {"existingResidentCredentialsCount", 2}},
                     R"({"existingResidentCredentialsCount":2,"maxPossibleRemainingResidentCredentialsCount":25})"},
        MetadataCase{"CountBeyond32Bits", counts(4294967296ULL, 25),
                     "unreadable: field `existingResidentCredentialsCount`: invalid value: integer out of range, " +
                         kCountRange},
        MetadataCase{"NegativeCount", counts(2, -1),
                     "unreadable: field `maxPossibleRemainingResidentCredentialsCount`: invalid value: integer out "
                     "of range, " + kCountRange},
        MetadataCase{"FractionalCount", counts(2.5, 25),
                     "unreadable: field `existingResidentCredentialsCount`: invalid type: floating-point number, " +
                         kCountRange},
        MetadataCase{"CountAsText", counts("2", 25),
                     "unreadable: field `existingResidentCredentialsCount`: invalid type: string, " + kCountRange},
        MetadataCase{"CountNull", counts(2, nullptr),
                     "unreadable: field `maxPossibleRemainingResidentCredentialsCount`: invalid type: null, " +
                         kCountRange},
        MetadataCase{"WithoutRemaining", Json{{"existingResidentCredentialsCount", 2}},
                     "unreadable: missing field `maxPossibleRemainingResidentCredentialsCount`"},
        MetadataCase{"NotAnObject", Json::array({2, 25}),
                     "unreadable: invalid type: array, expected struct PasskeyMetadataDto"}),
    [](const auto& info) { return info.param.name; });

Json passkey(const std::string& rp_id) {
  return Json{{"credentialId", "a1b2"},
              {"rpId", rp_id},
              {"rpName", ""},
              {"userName", "alice"},
              {"userDisplayName", "Alice"},
              {"userId", "00ff"},
              {"rpidHash", std::string(64, 'c')}};
}

std::string written_passkey(const std::string& rp_id) {
  return R"({"credentialId":"a1b2","rpId":")" + rp_id +
         R"(","rpName":"","userName":"alice","userDisplayName":"Alice","userId":"00ff","rpidHash":")" +
         std::string(64, 'c') + R"("})";
}

Json passkey_with(const std::string& member, Json value) {
  Json entry = passkey("example.com");
  entry[member] = std::move(value);
  return entry;
}

Json passkey_without(const std::string& member) {
  Json entry = passkey("example.com");
  entry.erase(member);
  return entry;
}

struct ListCase {
  std::string name;
  Json reply;
  std::string expected;
};

class PasskeyListReplyTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(PasskeyListReplyTest, ReadsEveryPasskeyOrNone) {
  EXPECT_EQ(list_read_and_written(GetParam().reply), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasskeyListReplyTest,
    ::testing::Values(
        ListCase{"Empty", Json::array(), "[]"},
        ListCase{"InTheServicesOrder", Json::array({passkey("z.example"), passkey("a.example")}),
                 "[" + written_passkey("z.example") + "," + written_passkey("a.example") + "]"},
        ListCase{"UnknownMemberDropped", Json::array({passkey_with("credProtect", 2)}),
                 "[" + written_passkey("example.com") + "]"},
        ListCase{"WithoutUserId", Json::array({passkey("a.example"), passkey_without("userId")}),
                 "unreadable: at index 1: missing field `userId`"},
        ListCase{"UserIdAsBytes", Json::array({passkey_with("userId", Json::array({0, 255}))}),
                 "unreadable: at index 0: field `userId`: invalid type: array, expected a string"},
        ListCase{"RpNameNull", Json::array({passkey_with("rpName", nullptr)}),
                 "unreadable: at index 0: field `rpName`: invalid type: null, expected a string"},
        ListCase{"ElementNotAnObject", Json::array({"a1b2"}),
                 "unreadable: at index 0: invalid type: string, expected struct PasskeyEntryDto"},
        ListCase{"NotAList", passkey("example.com"), "unreadable: invalid type: object, expected a sequence"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
