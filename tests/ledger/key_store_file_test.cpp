// keys.json as the ledger writes and reads it: the exact bytes of a saved ledger (number forms,
// escapes, non-ASCII text, members left out), what loading keeps and drops, and that a saved
// file loads back to the same records.

#include <gtest/gtest.h>

#include "ledger/key_store_quick_reader.hpp"
#include "ledger/key_store_reader.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger_folder.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;
using testing::read_bytes;
using testing::sample_record;
using testing::write_bytes;

// The two records cover opposite cases: the first fills updated_at and custom_fields, the second
// leaves them as sample_record gives them and empties tags. kGoldenFile spells out the result by
// hand, so a value changed here must be changed there too.
std::vector<RegisteredKeyRecord> golden_records() {
  RegisteredKeyRecord full = sample_record("1");
  full.nickname = "経理部の鍵 🔑";
  full.memo = std::string("line 1\nline 2\t\"quoted\" \\ \x01\x1f\x7f/\b\f\r");
  full.tags = {"青", "tag 2"};
  full.updated_at = "2026-01-03T00:00:00.123456700+00:00";
  // Listed from f to a, yet expected in the file from a to f, so the order written cannot come
  // from the order given here. The numbers sit at the edges of their types: 12345678901234567 is
  // above 2^53 and would turn into 12345678901234568 if it passed through a double, and
  // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer.
  full.custom_fields = {
      {"f-whole", 12.0},
      {"e-large", 1e16},
      {"d-small", 2.5e-7},
      {"c-integer", 12345678901234567},
      {"b-unsigned", 18446744073709551615u},
      {"a-nested", nlohmann::json::parse(R"({"z": [null, -0.5, false], "a": "ü"})")},
  };
  RegisteredKeyRecord bare = sample_record("2");
  bare.protocol = "u2f";
  bare.tags = {};
  return {full, bare};
}

const std::string kGoldenFile = R"({
  "version": 1,
  "keys": [
    {
      "id": "1",
      "credentialId": "c0ffee1",
      "protocol": "ctap2",
      "rpId": "ledger.zevrin.invalid",
      "nickname": "経理部の鍵 🔑",
      "colorTag": "#10B981",
      "memo": "line 1\nline 2\t\"quoted\" \\ \u0001\u001f)"
                                "\x7f"
                                R"(/\b\f\r",
      "tags": [
        "青",
        "tag 2"
      ],
      "productName": "Security Key",
      "aaguid": "ee882879-721c-4913-9775-3dfcce97072a",
      "registeredAt": "2026-01-02T03:04:05+00:00",
      "lastConnectedAt": "2026-01-02T03:04:05+00:00",
      "updatedAt": "2026-01-03T00:00:00.123456700+00:00",
      "customFields": {
        "a-nested": {
          "a": "ü",
          "z": [
            null,
            -0.5,
            false
          ]
        },
        "b-unsigned": 18446744073709551615,
        "c-integer": 12345678901234567,
        "d-small": 2.5e-7,
        "e-large": 1e16,
        "f-whole": 12.0
      }
    },
    {
      "id": "2",
      "credentialId": "c0ffee2",
      "protocol": "u2f",
      "rpId": "ledger.zevrin.invalid",
      "nickname": "key 2",
      "colorTag": "#10B981",
      "memo": "memo",
      "tags": [],
      "productName": "Security Key",
      "aaguid": "ee882879-721c-4913-9775-3dfcce97072a",
      "registeredAt": "2026-01-02T03:04:05+00:00",
      "lastConnectedAt": "2026-01-02T03:04:05+00:00"
    }
  ]
})";

// GoogleTest builds a new fixture object for each test, so no test sees a keys.json that another
// one saved.
class KeysJson : public ::testing::Test {
 protected:
  qvd::Result<std::vector<RegisteredKeyRecord>> load() const { return load_key_store(ledger.data_folder()); }

  LedgerFolder ledger;
};

// Checks two ways to the same bytes: the file that save_key_store leaves on disk and the text that
// write_key_store_json returns in memory.
TEST_F(KeysJson, IsWrittenByteForByte) {
  ASSERT_TRUE(save_key_store(ledger.data_folder(), golden_records()).ok());
  EXPECT_EQ(read_bytes(ledger.keys_file()), kGoldenFile);
  EXPECT_EQ(*write_key_store_json(KeyStoreFile{1, golden_records()}), kGoldenFile);
}

// get_registered_keys writes its answer straight from the records; the page must get the very
// text the JSON writer gives for their values, whatever a record holds.
TEST(RecordListAnswer, IsTheJsonWritersTextOfTheRecordsValues) {
  // No record, both records, and the bare one alone: the separators between records and the
  // left-out members are each met at least once.
  const std::vector<RegisteredKeyRecord> kLists[] = {{}, golden_records(), {golden_records()[1]}};
  for (const std::vector<RegisteredKeyRecord>& records : kLists) {
    // Must start as an array: a default JSON value is null, and the empty list would then be
    // compared with "null" instead of "[]".
    qvd::Json values = qvd::Json::array();
    for (const RegisteredKeyRecord& record : records) values.push_back(to_json(record));
    EXPECT_EQ(*write_record_list_json(records), values.dump());
  }
}

// Bad bytes are tried in two places, a tag and a string nested in a custom field. "\xC3" opens a
// two-byte character that never ends, and "\xFF" occurs nowhere in UTF-8.
TEST(RecordListAnswer, RefusesTextThatIsNotUtf8) {
  RegisteredKeyRecord in_a_member = sample_record("1");
  in_a_member.tags = {"ok", "\xC3"};
  RegisteredKeyRecord in_a_field = sample_record("2");
  in_a_field.custom_fields = {{"f", nlohmann::json::array({"\xFF"})}};
  for (const RegisteredKeyRecord& record : {in_a_member, in_a_field}) {
    // A good record goes first, so the failure comes after a valid element and must still fail the
    // whole answer.
    const auto written = write_record_list_json({sample_record("0"), record});
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "invalid UTF-8 in a string");
  }
}

TEST_F(KeysJson, LoadsBackToTheSameRecords) {
  ASSERT_TRUE(save_key_store(ledger.data_folder(), golden_records()).ok());
  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(*loaded, golden_records());
  // The JSON library compares 12 and 12.0 as equal, so the comparison of records above would not
  // notice a float that came back as an integer. The types are therefore checked on their own.
  const nlohmann::json& whole = loaded->front().custom_fields.at("f-whole");
  EXPECT_TRUE(whole.is_number_float());
  EXPECT_TRUE(loaded->front().custom_fields.at("c-integer").is_number_integer());
}

// A ledger as the program writes it is read in one pass, to the same records as the strict
// reader gives; a nested custom-field value (only a hand edit makes one) is left to the latter.
TEST_F(KeysJson, ASavedLedgerIsReadQuicklyAndNestedValuesStrictly) {
  // An empty result is how the quick reader declines a text; here the nested object in "a-nested"
  // is the cause.
  EXPECT_FALSE(read_key_store_quickly(kGoldenFile).has_value());
  std::string without_nested = kGoldenFile;
  const std::size_t nested = without_nested.find("        \"a-nested\"");
  // Cuts from the indentation of "a-nested" up to that of "b-unsigned". The member's trailing
  // comma goes with it, so the rest is still valid JSON.
  without_nested.erase(nested, without_nested.find("        \"b-unsigned\"") - nested);
  const std::optional<KeyStoreFile> quick = read_key_store_quickly(without_nested);
  ASSERT_TRUE(quick.has_value());
  const auto strict = read_key_store_json_strictly(without_nested);
  ASSERT_TRUE(strict.ok()) << strict.error();
  EXPECT_EQ(quick->keys, strict->keys);
  EXPECT_EQ(quick->keys.size(), 2u);
  // Six custom fields less the nested one.
  EXPECT_EQ(quick->keys[0].custom_fields.size(), 5u);
}

// A missing keys.json counts as success with no records, and loading must not create the file as a
// side effect.
TEST_F(KeysJson, WithoutAFileIsAnEmptyLedgerAndStaysWithoutOne) {
  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_TRUE(loaded->empty());
  EXPECT_TRUE(std::filesystem::is_directory(ledger.data()));
  EXPECT_FALSE(std::filesystem::exists(ledger.keys_file()));
}

TEST_F(KeysJson, AnEmptyLedgerIsWrittenWithAnEmptyList) {
  ASSERT_TRUE(save_key_store(ledger.data_folder(), {}).ok());
  EXPECT_EQ(read_bytes(ledger.keys_file()), "{\n  \"version\": 1,\n  \"keys\": []\n}");
}

// What a load drops does not come back: another version becomes 1, unknown members go, a null
// updatedAt and an empty customFields are left out, custom fields come in id order.
TEST_F(KeysJson, ASaveWritesOnlyWhatTheLoadKept) {
  // The text differs from the program's own layout on purpose: space around the object, "version"
  // after "keys", no "protocol" in either record, and "m" given twice, where the later value wins.
  write_bytes(ledger.keys_file(), R"( {"keys": [{"future": {"x": [1]}, "id": "1", "credentialId": "c", "rpId": "r",
      "nickname": "n", "colorTag": "#000000", "memo": "", "tags": [], "productName": "p", "aaguid": "",
      "registeredAt": "t", "lastConnectedAt": "t", "updatedAt": null,
      "customFields": {"z": 5, "m": "x", "a": 1.50, "m": "later"}},
    {"id": "2", "credentialId": "d", "rpId": "r", "nickname": "n", "colorTag": "#000000", "memo": "", "tags": [],
      "productName": "p", "aaguid": "", "registeredAt": "t", "lastConnectedAt": "t", "customFields": {}}],
  "version": 7}
)");
  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  ASSERT_EQ(loaded->size(), 2u);
  // The input names no protocol, so this value is the reader's default.
  EXPECT_EQ((*loaded)[0].protocol, "ctap2");
  EXPECT_EQ((*loaded)[0].updated_at, std::nullopt);
  ASSERT_TRUE(save_key_store(ledger.data_folder(), *loaded).ok());
  // Gives a record's members from id to lastConnectedAt and stops before any comma or newline, so
  // the caller can go on with customFields, as for record 1, or close the object, as for record 2.
  const auto record = [](const std::string& id, const std::string& credential_id) {
    return "\n      \"id\": \"" + id + "\",\n      \"credentialId\": \"" + credential_id + "\"," + R"(
      "protocol": "ctap2",
      "rpId": "r",
      "nickname": "n",
      "colorTag": "#000000",
      "memo": "",
      "tags": [],
      "productName": "p",
      "aaguid": "",
      "registeredAt": "t",
      "lastConnectedAt": "t")";
  };
  // The fields read as z, m, a are expected as a, m, z, and 1.50 as 1.5, since the number is
  // written from its value and not from its old text.
  EXPECT_EQ(read_bytes(ledger.keys_file()), "{\n  \"version\": 1,\n  \"keys\": [\n    {" + record("1", "c") +
                                                ",\n      \"customFields\": {\n        \"a\": 1.5,\n"
                                                "        \"m\": \"later\",\n        \"z\": 5\n      }\n    },\n    {" +
                                                record("2", "d") + "\n    }\n  ]\n}");
}

}  // namespace
}  // namespace zo::ledger
