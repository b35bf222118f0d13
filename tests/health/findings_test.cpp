// From the facts a health check gathered to its graded items: each row of the item table, which
// items appear, and how the overall rating forms.

#include <gtest/gtest.h>

#include <functional>

#include "health/findings.hpp"

namespace {

using namespace qvd::health;
using qvd::HealthCheckItemDto;
using qvd::HealthCheckLevel;
using Level = qvd::HealthCheckLevel;

// A key with a PIN (8 retries), a fingerprint sensor, credential management and a minimum PIN
// length of 6, checked with a good PIN: every item present and ok.
HealthFacts healthy() {
  // Starting point for the item table: a row changes only the facts it is about, so what it
  // expects comes from that change alone. The numbers sit clear of the limits, for example 23 free
  // passkey slots where the warning begins at 3, and uv_retries is above zero so that the
  // fingerprints do not count as locked.
  return HealthFacts{.has_pin = true,
                     .pin_retries = 8,
                     .uv_retries = 3,
                     .min_pin_length = 6,
                     .supports_set_min_pin_length = true,
                     .supports_bio = true,
                     .supports_cred_mgmt = true,
                     .pin = UsedPin{8, PinWeakness::none},
                     .passkeys = PasskeyCounts{2, 23},
                     .fingerprints = EnrolledFingerprints{1},
                     .live = {"liveOk"},
                     .ledger = LedgerRegistered{"rec-1", "Office key"}};
}

// Members left out of a row's braces become nullopt, and the test compares them too. {Level::warn,
// "pinForceChange"} therefore also demands that the item carries no value, limit or detail.
struct Expected {
  Level level;
  std::string code;
  // The number the item reports, such as 3 retries left or a PIN of 5 characters.
  std::optional<std::uint32_t> value;
  // Usually the number to measure the value against, such as the 6 in "pinLengthShort", 5, 6. For
  // passkeySlots it is the room left instead: 22 stored with 3 free gives value 22 and limit 3.
  std::optional<std::uint32_t> limit;
  // Free text passed through from the facts: the error of a failed read, the error of a failed
  // live test, or the name of the registered ledger record.
  std::optional<std::string> detail;
};

// One row of the item table: the change made to the healthy facts, the id of the one item looked
// at, and what that item must then say. Other items may change as well, and the row does not look
// at them.
struct FindingCase {
  // Becomes part of the generated test name, so it has to be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  const char* item;
  // Edits a fresh copy of the healthy facts in place. An empty lambda tests the healthy facts as
  // they are.
  std::function<void(HealthFacts&)> change;
  Expected expected;
};

// Returns a pointer into the caller's vector, or null when no item has the id. The vector must
// outlive the pointer, so do not pass a temporary and keep the result.
const HealthCheckItemDto* find_item(const std::vector<HealthCheckItemDto>& items, const std::string& id) {
  for (const auto& item : items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

class Finding : public testing::TestWithParam<FindingCase> {};

// Runs once per table row and builds its own facts, so no row sees another row's change.
TEST_P(Finding, FollowsTheFirstMatchingRow) {
  HealthFacts facts = healthy();
  GetParam().change(facts);
  // Kept in a local because the item pointer below points into it.
  const auto items = health_findings(facts);
  const HealthCheckItemDto* item = find_item(items, GetParam().item);
  // Stops the row here when the item is missing, since each check below dereferences the pointer.
  ASSERT_NE(item, nullptr);
  const Expected& expected = GetParam().expected;
  EXPECT_EQ(item->level, expected.level);
  EXPECT_EQ(item->code, expected.code);
  EXPECT_EQ(item->value, expected.value);
  EXPECT_EQ(item->limit, expected.limit);
  EXPECT_EQ(item->detail, expected.detail);
}

// Keeps the rows short. At namespace scope, the captureless lambdas can use it as well. It is
// unrelated to PinWeakness::none.
const auto none = std::nullopt;

// Rows that set two facts fix which one wins. With a forced PIN change, 0 retries still gives
// pinBlocked and 3 gives pinRetriesLow, while 4 gives pinForceChange, so the low limit lies
// between 3 and 4. In the same way, no enrolled fingerprint wins over uv_retries of 0, and an
// empty key with no free slots is passkeyEmpty rather than passkeyFull. Neighbouring rows hold
// both sides of a limit, such as 5 and 6 characters or 3 and 4 free slots; keep such pairs
// together when a limit moves.
INSTANTIATE_TEST_SUITE_P(
    Table, Finding,
    testing::Values(
        FindingCase{"pin_not_set", "pin", [](HealthFacts& f) { f.has_pin = false; }, {Level::action, "pinNotSet"}},
        FindingCase{"pin_blocked_beats_forced_change", "pin",
                    [](HealthFacts& f) { f.pin_retries = 0; f.force_pin_change = true; }, {Level::action, "pinBlocked"}},
        FindingCase{"three_retries_are_low", "pin", [](HealthFacts& f) { f.pin_retries = 3; f.force_pin_change = true; },
                    {Level::warn, "pinRetriesLow", 3}},
        FindingCase{"forced_change_with_four_retries", "pin", [](HealthFacts& f) { f.pin_retries = 4; f.force_pin_change = true; },
                    {Level::warn, "pinForceChange"}},
        FindingCase{"forced_change_with_unknown_retries", "pin",
                    [](HealthFacts& f) { f.pin_retries = none; f.force_pin_change = true; }, {Level::warn, "pinForceChange"}},
        FindingCase{"four_retries_are_ok", "pin", [](HealthFacts& f) { f.pin_retries = 4; }, {Level::ok, "pinOk", 4}},
        FindingCase{"unknown_retries", "pin", [](HealthFacts& f) { f.pin_retries = none; }, {Level::ok, "pinOkUnknownRetries"}},
        FindingCase{"length_not_checked", "pinLength", [](HealthFacts& f) { f.pin = none; }, {Level::skipped, "skippedNoPin"}},
        FindingCase{"five_characters_are_short", "pinLength", [](HealthFacts& f) { f.pin = UsedPin{5}; },
                    {Level::warn, "pinLengthShort", 5, 6}},
        FindingCase{"six_characters_are_enough", "pinLength", [](HealthFacts& f) { f.pin = UsedPin{6}; },
                    {Level::ok, "pinLengthOk", 6}},
        FindingCase{"quality_not_checked", "pinQuality", [](HealthFacts& f) { f.pin = none; }, {Level::skipped, "skippedNoPin"}},
        FindingCase{"repeated", "pinQuality", [](HealthFacts& f) { f.pin = UsedPin{6, PinWeakness::repeated}; },
                    {Level::warn, "pinWeakRepeated"}},
        FindingCase{"sequential", "pinQuality", [](HealthFacts& f) { f.pin = UsedPin{6, PinWeakness::sequential}; },
                    {Level::warn, "pinWeakSequential"}},
        FindingCase{"pattern", "pinQuality", [](HealthFacts& f) { f.pin = UsedPin{6, PinWeakness::pattern}; },
                    {Level::warn, "pinWeakPattern"}},
        FindingCase{"quality_ok", "pinQuality", [](HealthFacts&) {}, {Level::ok, "pinQualityOk"}},
        FindingCase{"minimum_six", "minPinLength", [](HealthFacts&) {}, {Level::ok, "minPinLengthOk", 6, 6}},
        FindingCase{"minimum_four_changeable", "minPinLength", [](HealthFacts& f) { f.min_pin_length = 4; },
                    {Level::recommend, "minPinLengthShort", 4, 6}},
        FindingCase{"minimum_four_fixed", "minPinLength",
                    [](HealthFacts& f) { f.min_pin_length = 4; f.supports_set_min_pin_length = false; },
                    {Level::ok, "minPinLengthFixed", 4, 6}},
        FindingCase{"fingerprints_need_a_pin", "fingerprint", [](HealthFacts& f) { f.has_pin = false; },
                    {Level::skipped, "fingerprintNeedsPin"}},
        FindingCase{"fingerprints_not_read", "fingerprint", [](HealthFacts& f) { f.fingerprints = NotRead{}; },
                    {Level::skipped, "skippedNoPin"}},
        FindingCase{"fingerprints_read_failed", "fingerprint", [](HealthFacts& f) { f.fingerprints = ReadFailed{"0x3F"}; },
                    {Level::skipped, "readFailed", none, none, "0x3F"}},
        FindingCase{"no_fingerprint", "fingerprint",
                    [](HealthFacts& f) { f.fingerprints = EnrolledFingerprints{0}; f.uv_retries = 0; },
                    {Level::warn, "fingerprintNone"}},
        FindingCase{"fingerprints_locked", "fingerprint", [](HealthFacts& f) { f.uv_retries = 0; },
                    {Level::warn, "fingerprintLocked"}},
        FindingCase{"fingerprints_ok", "fingerprint", [](HealthFacts& f) { f.fingerprints = EnrolledFingerprints{3}; },
                    {Level::ok, "fingerprintOk", 3}},
        FindingCase{"passkeys_need_a_pin", "passkeySlots", [](HealthFacts& f) { f.has_pin = false; },
                    {Level::skipped, "passkeyNeedsPin"}},
        FindingCase{"passkeys_not_read", "passkeySlots", [](HealthFacts& f) { f.passkeys = NotRead{}; },
                    {Level::skipped, "skippedNoPin"}},
        FindingCase{"passkeys_read_failed", "passkeySlots", [](HealthFacts& f) { f.passkeys = ReadFailed{"x"}; },
                    {Level::skipped, "readFailed", none, none, "x"}},
        FindingCase{"no_passkeys_and_no_room", "passkeySlots", [](HealthFacts& f) { f.passkeys = PasskeyCounts{0, 0}; },
                    {Level::ok, "passkeyEmpty"}},
        FindingCase{"storage_full", "passkeySlots", [](HealthFacts& f) { f.passkeys = PasskeyCounts{25, 0}; },
                    {Level::action, "passkeyFull", 25}},
        FindingCase{"room_for_three", "passkeySlots", [](HealthFacts& f) { f.passkeys = PasskeyCounts{22, 3}; },
                    {Level::warn, "passkeyLow", 22, 3}},
        FindingCase{"room_for_four", "passkeySlots", [](HealthFacts& f) { f.passkeys = PasskeyCounts{21, 4}; },
                    {Level::ok, "passkeyOk", 21, 4}},
        FindingCase{"live_ok", "liveTest", [](HealthFacts&) {}, {Level::ok, "liveOk"}},
        FindingCase{"live_pin_required_is_not_checked", "liveTest", [](HealthFacts& f) { f.live = {"livePinRequired"}; },
                    {Level::skipped, "livePinRequired"}},
        FindingCase{"live_signature_invalid", "liveTest", [](HealthFacts& f) { f.live = {"liveSignatureInvalid"}; },
                    {Level::action, "liveSignatureInvalid"}},
        FindingCase{"live_registration_failed", "liveTest",
                    [](HealthFacts& f) { f.live = {"liveRegistrationFailed", "0x27"}; },
                    {Level::action, "liveRegistrationFailed", none, none, "0x27"}},
        FindingCase{"metadata_placeholder", "mdsStatus", [](HealthFacts&) {}, {Level::skipped, "mdsNotAvailable"}},
        FindingCase{"registered", "ledgerStatus", [](HealthFacts&) {},
                    {Level::ok, "ledgerRegistered", none, none, "Office key"}},
        FindingCase{"same_model", "ledgerStatus", [](HealthFacts& f) { f.ledger = LedgerSameModel{2}; },
                    {Level::recommend, "ledgerSameModelUnverified", 2}},
        FindingCase{"not_registered", "ledgerStatus", [](HealthFacts& f) { f.ledger = LedgerNotRegistered{}; },
                    {Level::recommend, "ledgerNotRegistered"}},
        FindingCase{"ledger_empty", "ledgerStatus", [](HealthFacts& f) { f.ledger = LedgerEmpty{}; },
                    {Level::recommend, "ledgerEmpty"}}),
    [](const testing::TestParamInfo<FindingCase>& info) { return std::string(info.param.name); });

// Keeps order and duplicates, so comparing the result with a full list catches a moved, repeated,
// extra or missing item at once.
std::vector<std::string> ids_of(const std::vector<HealthCheckItemDto>& items) {
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}

// The table looks up one item at a time and would not notice a change of order. This test holds
// the order of the whole list.
TEST(Findings, EveryItemInItsFixedOrderWhenEachApplies) {
  const auto items = health_findings(healthy());
  EXPECT_EQ(ids_of(items), (std::vector<std::string>{"pin", "pinLength", "pinQuality", "minPinLength", "fingerprint",
                                                      "passkeySlots", "liveTest", "mdsStatus", "ledgerStatus"}));
  // Expected has no member for the record id, so the table cannot check it and it is checked here.
  EXPECT_EQ(find_item(items, "ledgerStatus")->record_id, "rec-1");
}

// Only the live outcome is given and the other facts keep their defaults. Items about PIN length
// and quality, fingerprints and passkey slots must be left out altogether, not listed as skipped.
TEST(Findings, AKeyWithoutPinSensorOrManagementGetsFourItems) {
  const auto items = health_findings(HealthFacts{.live = {"liveOk"}});
  EXPECT_EQ(ids_of(items), (std::vector<std::string>{"pin", "liveTest", "mdsStatus", "ledgerStatus"}));
}

// One list of item levels and the overall rating it must give.
struct OverallCase {
  const char* name;
  // In the order the items are listed. The rows vary that order so that neither the first nor the
  // last level can pass for the highest.
  std::vector<Level> levels;
  Level expected;
};

// A suite of its own because its parameter type differs from that of the item table.
class Overall : public testing::TestWithParam<OverallCase> {};

TEST_P(Overall, IsTheHighestLevelThatCounts) {
  std::vector<HealthCheckItemDto> items;
  // Each item has the same made-up id and code, so only the level can decide the rating.
  for (const Level level : GetParam().levels) items.push_back(qvd::health_check_item("x", level, "x"));
  EXPECT_EQ(qvd::overall_health_level(items), GetParam().expected);
}

// An empty list rates ok, and so does one with only skipped and recommended items: neither level
// lowers the rating. In the last row the action stands between a warning and an ok, so it has to
// win by rank and not by position.
INSTANTIATE_TEST_SUITE_P(
    Table, Overall,
    testing::Values(OverallCase{"nothing", {}, Level::ok},
                    OverallCase{"only_skipped_and_recommended", {Level::skipped, Level::recommend}, Level::ok},
                    OverallCase{"a_warning", {Level::ok, Level::recommend, Level::warn}, Level::warn},
                    OverallCase{"an_action_beats_a_warning", {Level::warn, Level::action, Level::ok}, Level::action}),
    [](const testing::TestParamInfo<OverallCase>& info) { return std::string(info.param.name); });

}  // namespace
