// The routines the record commands share: which anchors a key is handed, where upsert puts a
// record, and which custom-field values registration fills from the template's defaults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/anchor_ids.hpp"
#include "ledger/custom_field_entries.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/record_store.hpp"
#include "ledger_folder.hpp"

namespace zo::ledger {
namespace {

using qvd::ByteString;
using testing::LedgerFolder;
using testing::sample_record;

// Checks three routines, two of them without touching a disk: the anchor test and the defaults
// tests hand values straight to a function and compare what comes back. The Upsert cases go
// through files instead. They seed a LedgerFolder with save_key_store, run upsert_key_record and
// read the outcome back with load_key_store. The helpers anchored and named start from
// sample_record and overwrite single members, so a case spells out just the members that decide
// its result.
RegisteredKeyRecord anchored(const std::string& id, const std::string& credential_id, const std::string& protocol) {
  RegisteredKeyRecord record = sample_record(id);
  record.credential_id = credential_id;
  record.protocol = protocol;
  return record;
}

TEST(AnchorCollection, HandsTheKeyTheDecodableAnchorsOfItsKindInLedgerOrder) {
  // Records 3 (odd length), 4 (no hex digits), 7 (a NUL inside) and 8 (a space inside) do not
  // decode and are left out, while the empty text of record 6 decodes to zero bytes and stays.
  // Record 7 needs its explicit length 5, since a plain literal would end at the NUL and leave the
  // decodable "00". Its literal is split because "\011" in one piece would be a single octal
  // escape.
  const std::vector<RegisteredKeyRecord> records = {anchored("1", "0102", "u2f"),
                                                    anchored("2", "0A0b", "ctap2"),
                                                    anchored("3", "abc", "ctap2"),
                                                    anchored("4", "zz", "ctap2"),
                                                    anchored("5", "ff", "U2F"),
                                                    anchored("6", "", "ctap2"),
                                                    anchored("7",
                                                             std::string("00\0"
                                                                         "11",
                                                                         5),
                                                             "ctap2"),
                                                    anchored("8", "0a 0b", "ctap2"),
                                                    anchored("9", "a1b2", "u2f")};
  // The protocol is compared exactly: "U2F" in record 5 is not "u2f", so its FF is handed out here
  // with the ctap2 anchors and is missing from the list below.
  EXPECT_EQ(collect_anchor_credentials(records, false), (std::vector<ByteString>{{0x0A, 0x0B}, {0xFF}, {}}));
  EXPECT_EQ(collect_anchor_credentials(records, true), (std::vector<ByteString>{{0x01, 0x02}, {0xA1, 0xB2}}));
  // Two lower-case digits per byte, so the leading zero byte stays visible as "00".
  EXPECT_EQ(anchor_hex(ByteString{0x00, 0xAB, 0x7F}), "00ab7f");
}

struct UpsertCase {
  // Doubles as the suffix of the test's name, so it has to be unique within the suite and made of
  // characters GoogleTest accepts there.
  const char* name;
  RegisteredKeyRecord record;
  std::vector<std::string> nicknames;  // of the ledger afterwards, in order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UpsertCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const UpsertCase& c, std::ostream* out) { *out << c.name; }

RegisteredKeyRecord named(RegisteredKeyRecord record, const std::string& nickname) {
  record.nickname = nickname;
  return record;
}

class Upsert : public ::testing::TestWithParam<UpsertCase> {};

TEST_P(Upsert, ReplacesByIdFirstThenByAnchorElseAppends) {
  LedgerFolder folder;
  // Two records that share an anchor, as a merge can leave them.
  ASSERT_TRUE(save_key_store(folder.data_folder(),
                             {named(anchored("a", "01", "ctap2"), "A"), named(anchored("b", "01", "ctap2"), "B")})
                  .ok());
  const auto stored = upsert_key_record(folder.data_folder(), GetParam().record);
  ASSERT_TRUE(stored.ok()) << stored.error();
  EXPECT_EQ(*stored, GetParam().record);
  std::vector<std::string> nicknames;
  // Read back from the folder, so the order checked is the one that was stored and not just the
  // value upsert returned.
  const auto records = load_key_store(folder.data_folder());
  ASSERT_TRUE(records.ok()) << records.error();
  for (const auto& record : *records) nicknames.push_back(record.nickname);
  EXPECT_EQ(nicknames, GetParam().nicknames);
}

// The stored ledger is A (id a) and B (id b), both with anchor 01. Record b/01 matches A by anchor
// and B by id, and the id wins: A, new. Record c/01 has no id match and replaces the first holder
// of the anchor, leaving the second alone: new, B. Record c/09 matches neither and goes to the
// end.
INSTANTIATE_TEST_SUITE_P(
    Cases, Upsert,
    ::testing::Values(UpsertCase{"SameIdLaterInTheLedger", named(anchored("b", "01", "ctap2"), "new"), {"A", "new"}},
                      UpsertCase{"SameIdOtherAnchor", named(anchored("b", "09", "ctap2"), "new"), {"A", "new"}},
                      UpsertCase{"OtherIdSameAnchor", named(anchored("c", "01", "ctap2"), "new"), {"new", "B"}},
                      UpsertCase{"Neither", named(anchored("c", "09", "ctap2"), "new"), {"A", "B", "new"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DefaultsCase {
  const char* name;
  std::optional<CustomFieldValues> given;
  nlohmann::json expected;
};

void PrintTo(const DefaultsCase& c, std::ostream* out) { *out << c.name; }

class Defaults : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(Defaults, FillWhatIsMissingNullOrBlank) {
  // One active field per default type, one without a default ("plain"), and one archived field
  // whose default "old" must not turn up in a result.
  const std::vector<CustomFieldDef> fields = {
      CustomFieldDef{.id = "text", .label = "T", .default_value = nlohmann::json("dflt")},
      CustomFieldDef{
          .id = "number", .label = "N", .field_type = CustomFieldType::number, .default_value = nlohmann::json(5.0)},
      CustomFieldDef{
          .id = "flag", .label = "F", .field_type = CustomFieldType::checkbox, .default_value = nlohmann::json(true)},
      CustomFieldDef{.id = "plain", .label = "P"},
      CustomFieldDef{.id = "archived", .label = "A", .default_value = nlohmann::json("old"), .archived = true},
  };
  // Compared as JSON objects, whose keys are sorted, so the order in which a case lists its
  // members does not matter.
  EXPECT_EQ(nlohmann::json(apply_custom_field_defaults(fields, GetParam().given)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Defaults,
    ::testing::Values(DefaultsCase{"NothingGiven", std::nullopt, {{"flag", true}, {"number", 5.0}, {"text", "dflt"}}},
                      DefaultsCase{"NullAndBlankAreReplaced",
                                   CustomFieldValues{{"text", " \u3000"}, {"number", nullptr}, {"plain", nullptr}},
                                   {{"flag", true}, {"number", 5.0}, {"plain", nullptr}, {"text", "dflt"}}},
                      DefaultsCase{"ZeroFalseAndTextsStay",
                                   CustomFieldValues{{"text", "x"}, {"number", 0}, {"flag", false}},
                                   {{"flag", false}, {"number", 0}, {"text", "x"}}},
                      DefaultsCase{
                          "ArchivedAndUnknownUntouched",
                          CustomFieldValues{{"archived", ""}, {"other", ""}},
                          {{"archived", ""}, {"flag", true}, {"number", 5.0}, {"other", ""}, {"text", "dflt"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zo::ledger
