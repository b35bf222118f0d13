// The backup merge case by case: records added, replaced, kept or updated by their edit times,
// matched by id or anchor; template fields appended or archived; fingerprint names laid over
// the local ones with their count; and a failure after the template was written.

#include "ledger/backup_merge.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <fmt/format.h>

#include "device/fingerprint_names.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/ledger_folder.hpp"
#include "ledger/ledger_template_json.hpp"
#include "ledger/template_save.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;

constexpr const char* kEarly = "2026-01-01T00:00:00+00:00";
constexpr const char* kLate = "2026-03-01T00:00:00+00:00";

// A record as the cases write it: "id|credentialId|edit time|nickname|lastConnectedAt".
RegisteredKeyRecord record(const std::string& id, const std::string& anchor, const std::string& edited,
                           const std::string& nickname, const std::string& last_connected = kEarly) {
  RegisteredKeyRecord made = testing::sample_record(id);
  made.credential_id = anchor;
  made.registered_at = kEarly;
  made.updated_at = edited;
  made.nickname = nickname;
  made.last_connected_at = last_connected;
  return made;
}

std::string describe(const RegisteredKeyRecord& r) {
  return fmt::format("{}|{}|{}|{}", r.id, r.credential_id, r.nickname, r.last_connected_at);
}

struct RecordCase {
  const char* name;
  std::vector<RegisteredKeyRecord> local;
  std::vector<RegisteredKeyRecord> backup;
  std::vector<std::string> merged;  // describe() of keys.json's records afterwards
  BackupImportSummary summary;
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class RecordMerge : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordMerge, WritesTheMergedLedgerAndCountsIt) {
  const LedgerFolder folder;
  ASSERT_TRUE(save_key_store(folder.data_folder(), GetParam().local).ok());
  auto summary = merge_backup_payload(folder.data_folder(), BackupPayload{.keys = GetParam().backup});
  ASSERT_TRUE(summary.ok()) << summary.error();
  EXPECT_EQ(*summary, GetParam().summary);
  const auto stored = load_key_store(folder.data_folder());
  ASSERT_TRUE(stored.ok()) << stored.error();
  std::vector<std::string> merged;
  for (const RegisteredKeyRecord& r : *stored) merged.push_back(describe(r));
  EXPECT_EQ(merged, GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordMerge,
    ::testing::Values(
        RecordCase{"EmptyLedgerTakesEveryRecordInOrder",
                   {},
                   {record("a", "c1", kEarly, "A"), record("b", "c2", kEarly, "B")},
                   {"a|c1|A|" + std::string(kEarly), "b|c2|B|" + std::string(kEarly)},
                   {2, 2, 0, 0, 0}},
        RecordCase{"EmptyBackupRewritesAndCountsNothing", {record("a", "c1", kEarly, "A")}, {}, {"a|c1|A|" + std::string(kEarly)}, {}},
        RecordCase{"LaterBackupReplacesTheRecordWhole",
                   {record("a", "c1", kEarly, "local", kLate)},
                   {record("a", "c1", kLate, "backup", kEarly)},
                   {"a|c1|backup|" + std::string(kLate)},
                   {1, 0, 1, 0, 0}},
        RecordCase{"LaterLocalEditIsKeptButTakesTheLaterConnection",
                   {record("a", "c1", kLate, "local", kEarly)},
                   {record("a", "c1", kEarly, "backup", kLate)},
                   {"a|c1|local|" + std::string(kLate)},
                   {1, 0, 0, 1, 0}},
        RecordCase{"SameInstantWithOtherOffsetsTakesTheDescriptiveFields",
                   {record("a", "c1", "2026-01-01T09:00:00+09:00", "local")},
                   {record("a", "c1", "2026-01-01T00:00:00Z", "backup")},
                   {"a|c1|backup|" + std::string(kEarly)},
                   {1, 0, 1, 0, 0}},
        RecordCase{"TextsThatAreNoTimesCompareAsText",
                   {record("a", "c1", "yesterday", "local")},
                   {record("a", "c1", "zzz", "backup")},
                   {"a|c1|backup|" + std::string(kEarly)},
                   {1, 0, 1, 0, 0}},
        RecordCase{"AnchorMatchTakesTheBackupsId",
                   {record("local-id", "c1", kEarly, "local")},
                   {record("backup-id", "c1", kLate, "backup")},
                   {"backup-id|c1|backup|" + std::string(kEarly)},
                   {1, 0, 1, 0, 0}},
        RecordCase{"AnchorMatchKeepsItsIdWhenAnotherRecordHasTheBackupsId",
                   {record("first", "c1", kEarly, "by anchor"), record("b", "c2", kEarly, "by id")},
                   {record("b", "c1", kLate, "backup")},
                   {"first|c1|backup|" + std::string(kEarly), "b|c2|by id|" + std::string(kEarly)},
                   {1, 0, 1, 0, 0}},
        RecordCase{"IdMatchWithAnotherAnchorIsAMatch",
                   {record("a", "c1", kEarly, "local")},
                   {record("a", "c2", kLate, "backup")},
                   {"a|c2|backup|" + std::string(kEarly)},
                   {1, 0, 1, 0, 0}},
        RecordCase{"SecondRecordWithTheSameIdMatchesTheFirst",
                   {},
                   {record("a", "c1", kEarly, "first"), record("a", "c2", kLate, "second")},
                   {"a|c2|second|" + std::string(kEarly)},
                   {2, 1, 1, 0, 0}},
        RecordCase{"RecordWithoutEditTimeIsComparedByItsRegistration",
                   {[] {
                     RegisteredKeyRecord r = record("a", "c1", kEarly, "local");
                     r.updated_at.reset();
                     r.registered_at = kLate;
                     return r;
                   }()},
                   {record("a", "c1", "2026-02-01T00:00:00+00:00", "backup")},
                   {"a|c1|local|" + std::string(kEarly)},
                   {1, 0, 0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordMergeValues, EqualTimesLayTheBackupsCustomValuesOverTheLocalOnes) {
  const LedgerFolder folder;
  RegisteredKeyRecord local = record("a", "c1", kEarly, "local");
  local.custom_fields = {{"kept", "local"}, {"shared", "local"}};
  RegisteredKeyRecord backup = record("a", "c1", kEarly, "backup");
  backup.custom_fields = {{"shared", "backup"}, {"new", true}};
  backup.updated_at = "2026-01-01T00:00:00.000+00:00";
  ASSERT_TRUE(save_key_store(folder.data_folder(), {local}).ok());
  ASSERT_TRUE(merge_backup_payload(folder.data_folder(), BackupPayload{.keys = {backup}}).ok());
  const RegisteredKeyRecord merged = load_key_store(folder.data_folder())->front();
  EXPECT_EQ(merged.custom_fields, (CustomFieldValues{{"kept", "local"}, {"new", true}, {"shared", "backup"}}));
  EXPECT_EQ(merged.updated_at, kEarly);
}

struct TemplateCase {
  const char* name;
  std::optional<std::string> local;   // the fields of ledger_template.json at version 4, or no file
  std::optional<std::string> backup;  // the backup template's fields, or no template
  std::string merged;                 // the file's fields afterwards
  std::uint32_t version;
};

void PrintTo(const TemplateCase& c, std::ostream* out) { *out << c.name; }

std::string field(const char* id, const char* label, bool archived = false) {
  return fmt::format(R"({{"id":"{}","label":"{}","fieldType":"text","archived":{}}})", id, label, archived);
}

LedgerTemplate template_of(const std::string& fields, std::uint32_t version) {
  auto read = read_ledger_template_value(qvd::Json{{"version", version}, {"fields", qvd::Json::parse(fields)}});
  EXPECT_TRUE(read.ok()) << read.error();
  return *read;
}

// Only the members the merge decides, so that the rows stay short.
std::string brief_fields(const LedgerTemplate& t) {
  std::string out;
  for (const CustomFieldDef& f : t.fields) out += fmt::format("{}:{}{} ", f.id, f.label, f.archived ? "(archived)" : "");
  return out;
}

class TemplateMerge : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateMerge, AppendsNewFieldsAndRaisesTheVersionOnlyThen) {
  const TemplateCase& c = GetParam();
  const LedgerFolder folder;
  if (c.local) {
    ASSERT_TRUE(write_ledger_template(folder.data_folder(), template_of(*c.local, 4)).ok());
  }
  BackupPayload payload;
  if (c.backup) payload.ledger_template = template_of(*c.backup, 99);
  ASSERT_TRUE(merge_backup_payload(folder.data_folder(), std::move(payload)).ok());
  const LedgerTemplate merged = *load_ledger_template(folder.data_folder());
  EXPECT_EQ(brief_fields(merged), c.merged);
  EXPECT_EQ(merged.version, c.version);
}

const std::string kAsset = field("asset", "Asset No.");
const std::string kOwner = field("owner", "Owner");

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateMerge,
    ::testing::Values(
        TemplateCase{"NewFieldIsAppended", "[" + kAsset + "]",
                     "[" + kOwner + "]", "asset:Asset No. owner:Owner ", 5},
        TemplateCase{"LabelOfAnActiveFieldInOtherCaseArchivesTheCopy", "[" + kAsset + "]",
                     "[" + field("other", "ASSET NO.") + "]",
                     "asset:Asset No. other:ASSET NO.(archived) ", 5},
        TemplateCase{"LabelOfAnArchivedFieldKeepsTheCopysState",
                     "[" + field("asset", "Asset No.", true) + "]",
                     "[" + field("other", "asset no.") + "]",
                     "asset:Asset No.(archived) other:asset no. ", 5},
        TemplateCase{"AppendedFieldsTakePartInLaterComparisons", "[]",
                     "[" + field("one", "Site") + "," + field("two", "SITE") + "]",
                     "one:Site two:SITE(archived) ", 5},
        TemplateCase{"KnownIdChangesNothingAndWritesNothing", "[" + kAsset + "]",
                     "[" + field("asset", "Renamed") + "]", "asset:Asset No. ", 4},
        TemplateCase{"NoLocalFileTakesTheBackupsFieldsAsVersionOne", std::nullopt,
                     "[" + kAsset + "," + kOwner + "," + field("site", "Site") + "]",
                     "asset:Asset No. owner:Owner site:Site ", 1},
        TemplateCase{"PayloadWithoutTemplateLeavesTheFileAlone", "[" + kAsset + "]", std::nullopt,
                     "asset:Asset No. ", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// `count` active text fields "<prefix>0".."<prefix>N" labelled the same way.
std::string numbered_fields(const std::string& prefix, std::size_t count) {
  std::string fields;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    fields += (fields.empty() ? "" : ",") + field(name.c_str(), name.c_str());
  }
  return fields;
}

struct RefusedFieldCase {
  const char* name;
  std::string local;   // the local fields, at version 4
  std::string backup;  // the backup's fields
  std::string merged;  // brief_fields of the file afterwards
  std::vector<std::string> left_out;  // ids
};

void PrintTo(const RefusedFieldCase& c, std::ostream* out) { *out << c.name; }

class RefusedFieldMerge : public ::testing::TestWithParam<RefusedFieldCase> {};

// A field the template editor would refuse is left out and named; the rest is merged, and the
// editor can save the merged template as it stands.
TEST_P(RefusedFieldMerge, LeavesOutWhatASaveRefusesAndTheMergedTemplateSaves) {
  const RefusedFieldCase& c = GetParam();
  const LedgerFolder folder;
  ASSERT_TRUE(write_ledger_template(folder.data_folder(), template_of("[" + c.local + "]", 4)).ok());
  BackupPayload payload;
  payload.ledger_template = template_of("[" + c.backup + "]", 99);

  auto summary = merge_backup_payload(folder.data_folder(), std::move(payload));

  ASSERT_TRUE(summary.ok()) << summary.error();
  std::vector<std::string> left_out;
  for (const LeftOutField& f : summary->left_out_template_fields) left_out.push_back(f.id);
  EXPECT_EQ(left_out, c.left_out);
  const LedgerTemplate merged = *load_ledger_template(folder.data_folder());
  if (!c.merged.empty()) {
    EXPECT_EQ(brief_fields(merged), c.merged);
  }
  const auto saved = next_ledger_template(merged, merged.fields, kLate);
  EXPECT_TRUE(saved.ok()) << saved.error();
}

const std::string kLongLabel(kMaxLabelCharacters + 1, 'L');

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFieldMerge,
    ::testing::Values(
        RefusedFieldCase{"BlankLabel", kAsset, field("blank", "   ") + "," + kOwner, "asset:Asset No. owner:Owner ",
                         {"blank"}},
        RefusedFieldCase{"LabelOverTheLimit", kAsset, field("long", kLongLabel.c_str()) + "," + kOwner,
                         "asset:Asset No. owner:Owner ", {"long"}},
        RefusedFieldCase{"BlankId", kAsset, field(" ", "Nameless") + "," + kOwner, "asset:Asset No. owner:Owner ",
                         {" "}},
        RefusedFieldCase{"SelectWithoutOptions", kAsset,
                         R"({"id":"pick","label":"Pick","fieldType":"select","options":[" "]},)" + kOwner,
                         "asset:Asset No. owner:Owner ", {"pick"}},
        RefusedFieldCase{"LabelTrimmedAsASaveStoresIt", kAsset, field("site", "  Site "),
                         "asset:Asset No. site:Site ", {}},
        RefusedFieldCase{"ActiveFieldsOverTheLimit", numbered_fields("local", kMaxActiveFields - 1),
                         numbered_fields("backup", 3) + "," + field("kept", "Kept", true), "",
                         {"backup1", "backup2"}},
        RefusedFieldCase{"ArchivedCopyDoesNotCountTowardsTheLimit", numbered_fields("local", kMaxActiveFields),
                         field("again", "LOCAL0"), "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Thousands of active fields, as a crafted backup may carry: the first fifty are taken.
TEST(RefusedFieldMergeAtScale, ThreeThousandActiveFieldsMergeToFifty) {
  const LedgerFolder folder;
  BackupPayload payload;
  payload.ledger_template = template_of("[" + numbered_fields("f", 3010) + "]", 1);
  auto summary = merge_backup_payload(folder.data_folder(), std::move(payload));
  ASSERT_TRUE(summary.ok()) << summary.error();
  EXPECT_EQ(summary->left_out_template_fields.size(), 3010u - kMaxActiveFields);
  const LedgerTemplate merged = *load_ledger_template(folder.data_folder());
  EXPECT_EQ(merged.fields.size(), kMaxActiveFields);
  EXPECT_TRUE(next_ledger_template(merged, merged.fields, kLate).ok());
}

TEST(FingerprintNameMerge, BackupNamesWinAndOnlyNewIdsAreCounted) {
  const LedgerFolder folder;
  ASSERT_TRUE(device::write_fingerprint_names(folder.data_folder(), {{"01", "Thumb"}, {"02", "Index"}}).ok());
  auto summary = merge_backup_payload(folder.data_folder(),
                                      BackupPayload{.fingerprint_names = {{"02", "Ring"}, {"03", "Little"}}});
  ASSERT_TRUE(summary.ok()) << summary.error();
  EXPECT_EQ(summary->imported_fingerprints, 1u);
  EXPECT_EQ(*device::load_fingerprint_names(folder.data_folder()),
            (device::FingerprintNameMap{{"01", "Thumb"}, {"02", "Ring"}, {"03", "Little"}}));
}

TEST(MergeFailures, UnreadableFingerprintNamesEndTheMergeBeforeAnythingIsWritten) {
  const LedgerFolder folder;
  std::filesystem::create_directories(folder.data() / "fingerprints.json");
  auto summary = merge_backup_payload(folder.data_folder(), BackupPayload{.keys = {record("a", "c", kEarly, "A")}});
  ASSERT_FALSE(summary.ok());
  EXPECT_TRUE(summary.error().starts_with("fingerprints.json の読み込みに失敗しました: ")) << summary.error();
  EXPECT_FALSE(std::filesystem::exists(folder.keys_file()));
}

// The data folder answers the ledger lock, the loads and the template's write, then no more:
// keys.json's write fails after the template was written, and the text says so.
TEST(MergeFailures, FailureAfterTheTemplateWasWrittenNamesIt) {
  const LedgerFolder folder;
  auto calls = std::make_shared<std::atomic<int>>(0);
  const DataFolder failing_late = [calls, path = folder.data()]() -> qvd::Result<std::filesystem::path> {
    if (++*calls > 5) return qvd::fail("gone");
    return path;
  };
  BackupPayload payload{.keys = {record("a", "c", kEarly, "A")}};
  payload.ledger_template = template_of("[" + kAsset + "]", 1);
  auto summary = merge_backup_payload(failing_late, std::move(payload));
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.error(), "アプリデータディレクトリの取得に失敗しました: gone (書き込み済み: ledger_template.json)");
  EXPECT_TRUE(std::filesystem::exists(folder.template_file()));
  EXPECT_FALSE(std::filesystem::exists(folder.keys_file()));
}

}  // namespace
}  // namespace zo::ledger
