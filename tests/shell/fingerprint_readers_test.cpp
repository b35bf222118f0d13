// Reading the device service's fingerprint replies: what fits, what is dropped, and the message
// of each reply that does not fit.

#include "device/fingerprint_readers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zo::device::readers {
namespace {

using qvd::Json;

// Unknown members are ignored wherever they stand, and members are found by name, since both
// replies list them in another order than the record does.
TEST(FingerprintReaders, ReadTheRecordsAndDropOtherMembers) {
  // The two counts sit at the ends of their range: 0 is accepted as a value, and 4294967295 is the
  // largest number 32 bits can hold.
  const Json info =
      Json::parse(R"({"extra":1,"maxNameLength":4294967295,"maxCaptureSamples":0,"fingerprintKind":"swipe"})");
  auto sensor = bio_sensor_info(info);
  ASSERT_TRUE(sensor.ok()) << sensor.error();
  EXPECT_EQ(*sensor, (qvd::BioSensorInfoDto{"swipe", 0, 4294967295u}));
  // Comparing the dumped text also pins the member names and shows that the extra member is not
  // carried along.
  EXPECT_EQ(qvd::to_json(*sensor).dump(),
            R"({"fingerprintKind":"swipe","maxCaptureSamples":0,"maxNameLength":4294967295})");

  auto entries = fingerprint_entries(Json::parse(R"([{"friendlyName":"Thumb","templateId":"01","x":null}])"));
  ASSERT_TRUE(entries.ok()) << entries.error();
  EXPECT_EQ(*entries, (std::vector<qvd::FingerprintEntryDto>{{"01", "Thumb"}}));
}

struct UnfitCase {
  const char* name;
  // Gives the reader's error text, or the word "read" if the reply was accepted.
  std::function<std::string(const Json&)> read;
  const char* reply;
  const char* message;
};

// Gives readers with different result types one signature, so that a single table can hold them.
// An accepted reply yields "read", which equals no expected message, so the case fails with a
// plain text difference.
template <class Reader>
std::function<std::string(const Json&)> message_of(Reader read) {
  // The reader is captured by value because the returned function outlives this call.
  return [read](const Json& reply) {
    auto value = read(reply);
    return value ? std::string("read") : value.error();
  };
}

class UnfitReply : public ::testing::TestWithParam<UnfitCase> {};

TEST_P(UnfitReply, FailsWithItsMessage) {
  EXPECT_EQ(GetParam().read(Json::parse(GetParam().reply)), GetParam().message);
}

// The bounds are tested one step outside: 4294967296 is one too many and -1 one too few. 4.0 is
// refused by its type although its value is whole. A bad list entry keeps its own message behind
// its zero-based index, so the second entry is reported at index 1.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnfitReply,
    ::testing::Values(
        UnfitCase{"SensorNotAnObject", message_of(bio_sensor_info), "[]",
                  "invalid type: array, expected struct BioSensorInfoDto"},
        UnfitCase{"SensorKindMissing", message_of(bio_sensor_info), R"({"maxCaptureSamples":4,"maxNameLength":0})",
                  "missing field `fingerprintKind`"},
        UnfitCase{"SamplesBeyond32Bits", message_of(bio_sensor_info),
                  R"({"fingerprintKind":"touch","maxCaptureSamples":4294967296,"maxNameLength":0})",
                  "field `maxCaptureSamples`: invalid value: integer out of range, expected an integer from 0 to "
                  "4294967295"},
        UnfitCase{"NegativeNameLength", message_of(bio_sensor_info),
                  R"({"fingerprintKind":"touch","maxCaptureSamples":4,"maxNameLength":-1})",
                  "field `maxNameLength`: invalid value: integer out of range, expected an integer from 0 to "
                  "4294967295"},
        UnfitCase{"FractionalSamples", message_of(bio_sensor_info),
                  R"({"fingerprintKind":"touch","maxCaptureSamples":4.0,"maxNameLength":0})",
                  "field `maxCaptureSamples`: invalid type: floating-point number, expected an integer from 0 to "
                  "4294967295"},
        UnfitCase{"EntryWithoutName", message_of(fingerprint_entry), R"({"templateId":"01"})",
                  "missing field `friendlyName`"},
        UnfitCase{"EntryIdNotText", message_of(fingerprint_entry), R"({"templateId":1,"friendlyName":"n"})",
                  "field `templateId`: invalid type: integer, expected a string"},
        UnfitCase{"ListNotAnArray", message_of(fingerprint_entries), "{}", "invalid type: object, expected a sequence"},
        UnfitCase{"ListWithABadEntry", message_of(fingerprint_entries),
                  R"([{"templateId":"01","friendlyName":"a"},{"templateId":"02"}])",
                  "at index 1: missing field `friendlyName`"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zo::device::readers
