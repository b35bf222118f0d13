// The key information as the application reads it from the device service and writes it for
// the page: every member of its kind and range, members of other names dropped, the 28
// members written in their order with null for none.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/readers/device_info.hpp"

namespace {

using qvd::Json;

// A reply with a value in every member, in the order the page receives them.
Json complete_reply() {
  // The helpers below start from this record and change one member, so it must stay readable as a
  // whole; otherwise each case would fail for a reason other than the one it names.
  return Json{{"connected", true},
              {"productName", "Desk Key"},
              {"vid", 4176},
              {"pid", 1031},
              {"protocol", "ctap2"},
              {"supportsCtap2", true},
              {"supportsU2f", true},
              {"u2fVersion", "U2F_V2"},
              {"ctaphidProtocolVersion", 2},
              {"deviceVersion", "5.2.7"},
              {"capabilityFlags", 5},
              {"versions", Json::array({"U2F_V2", "FIDO_2_0", "FIDO_2_1"})},
              {"aaguid", "5f3b7c1e-2121-4d0a-9b61-0c2e514e2121"},
              {"hasPin", true},
              {"pinRetries", 8},
              {"uvRetries", 3},
              {"supportsBio", false},
              {"supportsCredMgmt", true},
              {"supportsResidentKey", true},
              {"supportsUserPresence", true},
              {"supportsUserVerification", false},
              {"maxMsgSize", 1200},
              {"extensions", Json::array({"credProtect", "hmac-secret"})},
              {"minPinLength", 4},
              {"forcePinChange", false},
              {"alwaysUv", true},
              {"supportsAuthnrCfg", true},
              {"supportsSetMinPinLength", true}};
}

// Compared as text, so the order of the members, the lack of spaces and the way numbers are
// written all count. A change to complete_reply() needs the same change here.
constexpr const char* kCompleteWritten =
    R"({"connected":true,"productName":"Desk Key","vid":4176,"pid":1031,"protocol":"ctap2","supportsCtap2":true,)"
    R"("supportsU2f":true,"u2fVersion":"U2F_V2","ctaphidProtocolVersion":2,"deviceVersion":"5.2.7",)"
    R"("capabilityFlags":5,"versions":["U2F_V2","FIDO_2_0","FIDO_2_1"],)"
    R"("aaguid":"5f3b7c1e-2121-4d0a-9b61-0c2e514e2121","hasPin":true,"pinRetries":8,"uvRetries":3,)"
    R"("supportsBio":false,"supportsCredMgmt":true,"supportsResidentKey":true,"supportsUserPresence":true,)"
    R"("supportsUserVerification":false,"maxMsgSize":1200,"extensions":["credProtect","hmac-secret"],)"
    R"("minPinLength":4,"forcePinChange":false,"alwaysUv":true,"supportsAuthnrCfg":true,)"
    R"("supportsSetMinPinLength":true})";

// The ten members that may be missing or null.
const std::vector<std::string> kOptionalMembers = {"u2fVersion",  "ctaphidProtocolVersion", "deviceVersion",
                                                   "capabilityFlags", "pinRetries", "uvRetries", "maxMsgSize",
                                                   "minPinLength", "forcePinChange", "alwaysUv"};

// What the reader makes of a reply, written again: JSON text, or the reader's message.
std::string read_and_written(const Json& reply) {
  // A refusal becomes text too, so the tests can compare both results with one string. The prefix
  // "unreadable: " is added here and is not part of the reader's own message.
  const auto info = zo::device::readers::device_info(reply);
  return info ? zo::device::to_json(*info).dump() : "unreadable: " + info.error();
}

Json with(const std::string& member, Json value) {
  Json reply = complete_reply();
  // For a member the record already has, the value is replaced and its place kept; a new name
  // would be added at the end.
  reply[member] = std::move(value);
  return reply;
}

Json without(const std::string& member) {
  Json reply = complete_reply();
  reply.erase(member);
  return reply;
}

TEST(DeviceInfoReply, WritesTheTwentyEightMembersInTheirOrder) {
  EXPECT_EQ(read_and_written(complete_reply()), kCompleteWritten);
}

TEST(DeviceInfoReply, MembersOfOtherNamesAreDroppedAndTheOrderIsTheRecordsOwn) {
  // The reply starts with two members the record does not know. One is mds, which the command adds
  // to its answer later but which is no part of the key information.
  Json reply = Json{{"firmwareVersion", 66304}, {"mds", Json{{"description", "Model"}}}};
  // Held in a variable because the loop takes two iterators from it; two separate calls of
  // complete_reply() would give iterators into different objects.
  const Json complete = complete_reply();
  // The members arrive in reverse order, between unknown ones.
  for (auto member = complete.rbegin(); member != complete.rend(); ++member) reply[member.key()] = member.value();
  // An unknown member after the known ones as well, so dropping is checked at both ends of the
  // reply.
  reply["transports"] = Json::array({"usb"});
  EXPECT_EQ(read_and_written(reply), kCompleteWritten);
}

TEST(DeviceInfoReply, AnOptionalMemberMissingOrNullIsWrittenAsNull) {
  Json missing = complete_reply();
  Json null = complete_reply();
  // Two replies are built side by side, one with the ten members gone and one with them set to
  // null, since the reader must treat both alike.
  for (const std::string& member : kOptionalMembers) {
    missing.erase(member);
    null[member] = nullptr;
  }
  // The complete record with none in the ten optional members, in the same places.
  Json expected = Json::parse(kCompleteWritten);
  // Assigning to a member that is already there keeps its position, so the expected text differs
  // from the complete one only in these ten values.
  for (const std::string& member : kOptionalMembers) expected[member] = nullptr;
  EXPECT_EQ(read_and_written(missing), expected.dump());
  EXPECT_EQ(read_and_written(null), expected.dump());
}

// Removes each of the 28 members in turn. The ten optional ones must read as if they were null;
// each of the other 18 must fail the whole reply with a message that names it.
TEST(DeviceInfoReply, EveryRequiredMemberMustBeThere) {
  const Json complete = complete_reply();
  for (const auto& [member, value] : complete.items()) {
    const bool optional = std::find(kOptionalMembers.begin(), kOptionalMembers.end(), member) != kOptionalMembers.end();
    // For an optional member the expectation is itself worked out by the reader, from the same
    // reply with null in that place. That null is written as null is checked by the test above, so
    // the two belong together.
    EXPECT_EQ(read_and_written(without(member)),
              optional ? read_and_written(with(member, nullptr)) : "unreadable: missing field `" + member + "`");
  }
}

// One member of the complete reply given another value, with the result expected from it.
struct ValueCase {
  std::string name;
  std::string member;
  Json value;
  std::string written;  // the member as written, or the reader's message after "unreadable: "
};

class DeviceInfoValueTest : public ::testing::TestWithParam<ValueCase> {};

// A bad value in one member refuses the whole reply: the result is then the message alone and no
// partly filled record.
TEST_P(DeviceInfoValueTest, ReadsOrRefusesTheWholeReply) {
  const ValueCase& c = GetParam();
  const std::string result = read_and_written(with(c.member, c.value));
  // The expected text itself decides which kind of case this is, so a message has to start with
  // exactly the prefix that read_and_written() adds.
  if (c.written.starts_with("unreadable: ")) {
    EXPECT_EQ(result, c.written);
  } else {
    // The quotes, the colon and the comma fix both ends of the value: for vid 0 the text looked
    // for is "vid":0, and so a longer number beginning with 0 would not match. The comma also
    // means that the last member, supportsSetMinPinLength, cannot be tested this way.
    EXPECT_NE(result.find("\"" + c.member + "\":" + c.written + ","), std::string::npos) << result;
  }
}

ValueCase reads(std::string name, std::string member, Json value) {
  // Must come before the value is moved into the case below. A value that is read is expected back
  // unchanged, so 65535 is looked for as 65535.
  std::string written = value.dump();
  return {std::move(name), std::move(member), std::move(value), std::move(written)};
}

// Builds the message from the member and the range, for example field `vid` with "an integer from
// 0 to 65535". The member is copied into the text first, because it is moved away in the return.
ValueCase out_of_range(std::string name, std::string member, Json value, const std::string& range) {
  const std::string message =
      "unreadable: field `" + member + "`: invalid value: integer out of range, expected an integer from " + range;
  return {std::move(name), std::move(member), std::move(value), message};
}

// Takes the reader's reason as it stands, since the wording differs with the kind found and the
// kind expected.
ValueCase wrong_kind(std::string name, std::string member, Json value, const std::string& reason) {
  const std::string message = "unreadable: field `" + member + "`: " + reason;
  return {std::move(name), std::move(member), std::move(value), message};
}

// Each limit is tried with the last value that fits and the first that does not. The ranges are
// those of unsigned 16 bits for vid and pid, unsigned 8 for the CTAPHID version and the flags,
// signed 32 for the retries, unsigned 32 for minPinLength and unsigned 64 for maxMsgSize. Several
// refused values would pass if they were simply converted: 65536 would become 0 as a vid,
// 4294967295 would become -1 as uvRetries, and -1 would become the largest maxMsgSize.
INSTANTIATE_TEST_SUITE_P(
    RangeEdges, DeviceInfoValueTest,
    ::testing::Values(
        reads("VidZero", "vid", 0), reads("VidLargest", "vid", 65535),
        out_of_range("VidBelow", "vid", -1, "0 to 65535"), out_of_range("VidAbove", "vid", 70000, "0 to 65535"),
        out_of_range("VidJustAbove", "vid", 65536, "0 to 65535"), reads("PidLargest", "pid", 65535),
        out_of_range("PidAbove", "pid", 65536, "0 to 65535"),
        reads("CtaphidVersionLargest", "ctaphidProtocolVersion", 255),
        out_of_range("CtaphidVersionAbove", "ctaphidProtocolVersion", 256, "0 to 255"),
        reads("FlagsZero", "capabilityFlags", 0), reads("FlagsLargest", "capabilityFlags", 255),
        out_of_range("FlagsAbove", "capabilityFlags", 256, "0 to 255"),
        out_of_range("FlagsBelow", "capabilityFlags", -1, "0 to 255"),
        reads("PinRetriesSmallest", "pinRetries", -2147483648LL), reads("PinRetriesZero", "pinRetries", 0),
        reads("PinRetriesLargest", "pinRetries", 2147483647),
        out_of_range("PinRetriesBeyondSigned32", "pinRetries", 2147483648LL, "-2147483648 to 2147483647"),
        out_of_range("PinRetriesBelowSigned32", "pinRetries", -2147483649LL, "-2147483648 to 2147483647"),
        reads("UvRetriesLargest", "uvRetries", 2147483647),
        out_of_range("UvRetriesBeyondSigned32", "uvRetries", 4294967295U, "-2147483648 to 2147483647"),
        reads("MaxMsgSizeZero", "maxMsgSize", 0), reads("MaxMsgSizeLargest", "maxMsgSize", 18446744073709551615ULL),
        out_of_range("MaxMsgSizeNegative", "maxMsgSize", -1, "0 to 18446744073709551615"),
        reads("MinPinLengthZero", "minPinLength", 0), reads("MinPinLengthLargest", "minPinLength", 4294967295U),
        out_of_range("MinPinLengthBeyond32Bits", "minPinLength", 4294967296ULL, "0 to 4294967295"),
        out_of_range("MinPinLengthNegative", "minPinLength", -4, "0 to 4294967295")),
    [](const auto& info) { return info.param.name; });

// Nothing is converted from one kind to another: 8.0 is refused although it is a whole number, and
// so are the text "true" for a boolean and 1 for a flag. Null is refused for connected, which is
// required, with a message about its kind and not about a missing field. In a list the message
// gives the index counted from 0, so the 2 after "credProtect" is at index 1.
INSTANTIATE_TEST_SUITE_P(
    WrongKinds, DeviceInfoValueTest,
    ::testing::Values(
        wrong_kind("MaxMsgSizeFraction", "maxMsgSize", 1200.5,
                   "invalid type: floating-point number, expected an integer from 0 to 18446744073709551615"),
        wrong_kind("PinRetriesFraction", "pinRetries", 8.0,
                   "invalid type: floating-point number, expected an integer from -2147483648 to 2147483647"),
        wrong_kind("VidAsText", "vid", "4176", "invalid type: string, expected an integer from 0 to 65535"),
        wrong_kind("ConnectedAsText", "connected", "true", "invalid type: string, expected a boolean"),
        wrong_kind("ConnectedNull", "connected", nullptr, "invalid type: null, expected a boolean"),
        wrong_kind("ProductNameAsNumber", "productName", 5, "invalid type: integer, expected a string"),
        wrong_kind("AaguidAsBytes", "aaguid", Json::array({0x5f, 0x3b}), "invalid type: array, expected a string"),
        wrong_kind("VersionsAsText", "versions", "FIDO_2_1", "invalid type: string, expected a list of strings"),
        wrong_kind("ExtensionOfAnotherKind", "extensions", Json::array({"credProtect", 2}),
                   "invalid type at index 1: integer, expected a string"),
        wrong_kind("OptionalTextAsNumber", "u2fVersion", 2, "invalid type: integer, expected a string"),
        wrong_kind("OptionalFlagAsText", "forcePinChange", "false", "invalid type: string, expected a boolean"),
        wrong_kind("OptionalFlagAsNumber", "alwaysUv", 1, "invalid type: integer, expected a boolean")),
    [](const auto& info) { return info.param.name; });

// These messages name no field, because the reader stops before it looks at any member. An array
// is refused even when its one element is a complete record.
TEST(DeviceInfoReply, AReplyThatIsNoObjectIsUnreadable) {
  EXPECT_EQ(read_and_written(Json::array({complete_reply()})), "unreadable: invalid type: array, expected struct DeviceInfoDto");
  EXPECT_EQ(read_and_written(Json(nullptr)), "unreadable: invalid type: null, expected struct DeviceInfoDto");
}

}  // namespace
