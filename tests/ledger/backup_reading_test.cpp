// The readers of backup files step by step: one row per check of each import, in the order the
// import makes them, with the text it answers. A refused file leaves every ledger file as it
// was; a security-key import asks the key only once the file passed every check that needs no
// key. The inspection answers what the envelope says without any secret.

#include <gtest/gtest.h>

#include <functional>

#include "ledger/backup_cipher.hpp"
#include "ledger/backup_envelope.hpp"
#include "ledger/backup_export.hpp"
#include "ledger/backup_import.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/ledger_folder.hpp"
#include "shell/pipeline_support.hpp"
#include "support/base64.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;
using Edit = std::function<void(qvd::Json& envelope)>;

constexpr const char* kPassword = "correct horse";
// One text covers a changed salt, a changed nonce, a payload too short to open and another key's
// output, so the answer does not tell which of them it was.
constexpr const char* kOpeningFailed = "復号に失敗しました。パスワードまたはセキュリティキーが一致しません。";
constexpr const char* kPayloadUnreadable = "復号データのパースに失敗しました: ";

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The size is free so that rows can be one byte off. 32 bytes make 43 characters without padding,
// which is why the "=" that PaddedSalt appends is reported at offset 43.
std::string url64(std::size_t size, std::uint8_t fill) {
  const std::vector<std::uint8_t> bytes(size, fill);
  return support::encode_base64url(bytes);
}

// What the software stand-in for a key answers for any credential and salt.
const std::array<std::uint8_t, 32> kKeyOutput = [] {
  std::array<std::uint8_t, 32> output{};
  for (std::size_t i = 0; i < output.size(); ++i) output[i] = static_cast<std::uint8_t>(0xA0 + i);
  return output;
}();

// An envelope around `plaintext` sealed with `key`, as an exporter would write it.
qvd::Json sealed_envelope(const BackupKey& key, std::string_view plaintext, BackupEncryptionInfo encryption) {
  auto sealed = encrypt_backup_payload(key, bytes_of(plaintext));
  EXPECT_TRUE(sealed.ok());
  // The nonce comes out of the sealing and has to travel in the envelope, or the import could not
  // open the payload. It is filled in before `encryption` is moved.
  encryption.nonce = support::encode_base64url(sealed->nonce);
  BackupEnvelope envelope{.created_at = "2026-04-01T00:00:00+00:00", .encryption = std::move(encryption),
                          .payload = support::encode_base64url(sealed->sealed)};
  return qvd::Json::parse(*serialize_backup_envelope(envelope));
}

qvd::Json hmac_envelope(std::string_view plaintext) {
  return sealed_envelope(BackupKey(kKeyOutput), plaintext,
                         {.method = "hmac-secret",
                          .salt = url64(32, 0x5A),
                          .credential_id = url64(48, 0xC1),
                          .product_name = "Soft Key",
                          .aaguid = "5f3b7c1e21214d0a9b610c2e514e2121"});
}

// The raw salt goes into the derivation and its Base64url form into the envelope, from which the
// import derives the key again. ChangedSalt swaps 0x33 for 0x34, so the import arrives at another
// key and fails at the opening.
qvd::Json password_envelope(std::string_view plaintext) {
  const std::vector<std::uint8_t> salt(32, 0x33);
  return sealed_envelope(*derive_password_key(kPassword, salt), plaintext,
                         {.method = "password", .salt = support::encode_base64url(salt)});
}

constexpr std::string_view kEmptyPayload = R"({"version":1,"exportedAt":"x","keys":[],"fingerprintNames":{}})";

// Assigning through the pointer replaces the member or creates it. A nullptr value leaves the
// member in place holding null, which `erase` does not.
Edit set(std::string pointer, qvd::Json value) {
  return [pointer = qvd::Json::json_pointer(std::move(pointer)), value](qvd::Json& e) { e[pointer] = value; };
}
Edit erase(std::string member) {
  return [member](qvd::Json& e) { e["encryption"].erase(member); };
}
// A string replacement becomes the raw text of the file, not a JSON string, because the test
// passes string values on without dumping them. So "{ not json" reaches the import as it stands.
Edit replace_all(qvd::Json replacement) {
  return [replacement](qvd::Json& e) { e = replacement; };
}
// A file of blanks only, made when its case runs: the cases are listed (and copied) each time
// the test program starts.
Edit replace_with_blanks(std::size_t count) {
  return [count](qvd::Json& e) { e = std::string(count, ' '); };
}
// The whole file replaced by an envelope sealed around `plaintext` when the case runs: deriving
// a password's key takes a tenth of a second.
Edit replace_with_sealed(std::string plaintext, qvd::Json (*seal)(std::string_view)) {
  return [plaintext = std::move(plaintext), seal](qvd::Json& e) { e = seal(plaintext); };
}

enum class Reader { password, key };

struct StepCase {
  const char* name;
  Reader reader;
  Edit edit;
  std::string text;  // the answer's text, or its beginning when it ends in ": "
  // Whether the key must have been called by the time the import fails. The default also pins that
  // a row refused by an earlier check never reached the key.
  bool key_asked = false;
};

// GoogleTest finds this function by its name and signature. Without it a failing case would be
// shown as the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

// GoogleTest builds a new fixture for each case, so the folder, `key_asked` and a changed
// `key_answer` never carry over to the next row.
class BackupReadingSteps : public ::testing::TestWithParam<StepCase> {
 protected:
  // The import's answer for the edited file; the key answers kKeyOutput, or `key_answer`.
  qvd::Result<BackupImportSummary> import(const std::string& content) {
    // Returns before any client exists, so `key_asked` stays false in every Password row.
    if (GetParam().reader == Reader::password) return import_backup_password(folder.data_folder(), content, qvd::SecretText(kPassword));
    device::DeviceClient client(
        [this](qvd::ServiceRequest, qvd::EventSink) -> qvd::ServiceAnswer {
          key_asked = true;
          return key_answer;
        },
        qvd::system_clock());
    return import_backup_hmac(folder.data_folder(), client, content, std::nullopt);
  }

  LedgerFolder folder;
  bool key_asked = false;
  qvd::Json key_answer = qvd::Json(kKeyOutput);
};

TEST_P(BackupReadingSteps, RefusesWithTheStepsTextAndWritesNothing) {
  const StepCase& c = GetParam();
  ASSERT_TRUE(save_key_store(folder.data_folder(), {testing::sample_record("local")}).ok());
  const std::string before = testing::read_bytes(folder.keys_file());
  qvd::Json envelope = c.reader == Reader::password ? password_envelope(kEmptyPayload) : hmac_envelope(kEmptyPayload);
  // An edit sees only the envelope, so the two rows that change the key's answer are picked by
  // name. The string_view makes this compare the characters; two char pointers would compare
  // addresses.
  if (c.name == std::string_view("KeyAnswersNo32Bytes")) key_answer = qvd::Json::array({1, 2, 3});
  // Thirty-two sevens have the right length, so they pass the reading of the answer and fail only
  // when they are used as the key.
  if (c.name == std::string_view("OtherKeyAnswersAnotherSecret")) key_answer = qvd::Json(std::vector<int>(32, 7));
  c.edit(envelope);
  const auto outcome = import(envelope.is_string() ? envelope.get<std::string>() : envelope.dump(2));
  ASSERT_FALSE(outcome.ok());
  if (c.text.ends_with(": ")) {
    EXPECT_TRUE(outcome.error().starts_with(c.text)) << outcome.error();
  } else {
    EXPECT_EQ(outcome.error(), c.text);
  }
  EXPECT_EQ(key_asked, c.key_asked);
  EXPECT_EQ(testing::read_bytes(folder.keys_file()), before);
}

// The column in a message is where the reader stood when it noticed: 22 is the closing quote of
// the second "format", and 45 is the final brace, since a missing field is known only once the
// object ends. "AB" holds 12 bits for one byte and its four spare bits are not zero, so its last
// symbol is refused; "AAAAA" leaves a single character over, which cannot hold a byte. 4294967296
// is the first number past 32 unsigned bits.
INSTANTIATE_TEST_SUITE_P(
    Password, BackupReadingSteps,
    ::testing::Values(
        StepCase{"NotJson", Reader::password, replace_all("{ not json"), "無効なバックアップファイル形式です: "},
        StepCase{"LargerThanTheCap", Reader::password, replace_with_blanks(kMaxBackupFileBytes + 1),
                 "無効なバックアップファイル形式です: the file is larger than 47606464 bytes"},
        StepCase{"MemberGivenTwice", Reader::password,
                 replace_all(R"({"format":"a","format":"b"})"), "無効なバックアップファイル形式です: duplicate field `format` at line 1 column 22"},
        StepCase{"VersionBeyondUnsigned32", Reader::password, set("/version", 4294967296ull),
                 "無効なバックアップファイル形式です: "},
        StepCase{"OtherMethod", Reader::password, set("/encryption/method", "hmac-secret"),
                 "このファイルはパスワード暗号化されたバックアップではありません。"},
        StepCase{"PaddedSalt", Reader::password, set("/encryption/salt", url64(32, 0x33) + "="),
                 "無効なソルトです: Invalid symbol 61, offset 43."},
        StepCase{"NonceInTheStandardAlphabet", Reader::password, set("/encryption/nonce", "+AAAAAAAAAAAAAAA"),
                 "無効な Nonce です: Invalid symbol 43, offset 0."},
        StepCase{"NonceOfElevenBytes", Reader::password, set("/encryption/nonce", url64(11, 1)),
                 "Nonce の長さが不正です (12バイト必要)。"},
        StepCase{"PayloadWithTrailingBits", Reader::password, set("/payload", "AB"),
                 "無効な暗号化ペイロードです: Invalid last symbol 66, offset 1."},
        StepCase{"PayloadOfBadLength", Reader::password, set("/payload", "AAAAA"),
                 "無効な暗号化ペイロードです: Invalid input length."},
        StepCase{"ChangedSalt", Reader::password, set("/encryption/salt", url64(32, 0x34)), kOpeningFailed},
        StepCase{"ChangedNonce", Reader::password, set("/encryption/nonce", url64(12, 9)), kOpeningFailed},
        StepCase{"ShorterThanTheTag", Reader::password, set("/payload", url64(15, 0)), kOpeningFailed},
        StepCase{"OpensToNoPayload", Reader::password,
                 replace_with_sealed(R"({"version":1,"keys":[],"fingerprintNames":{}})", password_envelope),
                 std::string(kPayloadUnreadable) + "missing field `exportedAt` at line 1 column 45"},
        StepCase{"OpensToNothing", Reader::password, replace_with_sealed("", password_envelope), kPayloadUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the last four rows expect the key to be asked; a bad credential, salt, nonce or payload
// encoding is refused before that. A payload of 4 bytes decodes well, and its length is judged
// only at the opening, so it costs a key request first. The salt with a slash replaces its first
// character, keeping 43, so the symbol at offset 0 is its only fault.
INSTANTIATE_TEST_SUITE_P(
    SecurityKey, BackupReadingSteps,
    ::testing::Values(
        StepCase{"NotAnObject", Reader::key, replace_all("[]"), "無効なバックアップファイル形式です: "},
        StepCase{"PasswordBackup", Reader::key, set("/encryption/method", "password"),
                 "このファイルはセキュリティキー暗号化されたバックアップではありません。"},
        StepCase{"NoCredential", Reader::key, erase("credentialId"), "バックアップに Credential ID が含まれていません。"},
        StepCase{"NullCredential", Reader::key, set("/encryption/credentialId", nullptr),
                 "バックアップに Credential ID が含まれていません。"},
        StepCase{"CredentialWithBlank", Reader::key, set("/encryption/credentialId", "AA AAA"),
                 "無効な Credential ID です: Invalid symbol 32, offset 2."},
        StepCase{"SaltWithSlash", Reader::key, set("/encryption/salt", "/" + url64(32, 0x5A).substr(1)),
                 "無効なソルトです: Invalid symbol 47, offset 0."},
        StepCase{"SaltOfThirtyOneBytes", Reader::key, set("/encryption/salt", url64(31, 0x5A)),
                 "ソルトの長さが不正です (32バイト必要)。"},
        StepCase{"NonceOfThirteenBytes", Reader::key, set("/encryption/nonce", url64(13, 1)),
                 "Nonce の長さが不正です (12バイト必要)。"},
        StepCase{"PaddedPayload", Reader::key, set("/payload", "AA=="), "無効な暗号化ペイロードです: Invalid symbol 61, offset 2."},
        StepCase{"KeyAnswersNo32Bytes", Reader::key, [](qvd::Json&) {},
                 "応答の読み取りに失敗しました: invalid length 3, expected an array of 32 bytes", true},
        StepCase{"OtherKeyAnswersAnotherSecret", Reader::key, [](qvd::Json&) {}, kOpeningFailed, true},
        StepCase{"PayloadShorterThanTheTagStillAsksTheKey", Reader::key, set("/payload", url64(4, 0)),
                 kOpeningFailed, true},
        StepCase{"OpensToNoPayload", Reader::key, replace_with_sealed("[]", hmac_envelope),
                 std::string(kPayloadUnreadable) + "invalid type: array, expected struct BackupPayload at line 1 column 2", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The import accepts a foreign format word and version 7 as long as the payload opens, while the
// inspection refuses the same file. A stricter import would turn away files that it takes today.
TEST(BackupReading, OtherFormatWordFailsInspectionButNotTheImport) {
  LedgerFolder folder;
  qvd::Json envelope = password_envelope(kEmptyPayload);
  envelope["format"] = "other-backup";
  envelope["version"] = 7;
  EXPECT_EQ(inspect_backup_file(envelope.dump()).error(), "対応していないバックアップ形式です。");
  const auto imported = import_backup_password(folder.data_folder(), envelope.dump(), qvd::SecretText(kPassword));
  EXPECT_TRUE(imported.ok()) << imported.error();
}

TEST(BackupReading, InspectionTellsTheMethodAndTheKeyWithoutASecret) {
  const auto key_info = inspect_backup_file(hmac_envelope(kEmptyPayload).dump());
  ASSERT_TRUE(key_info.ok()) << key_info.error();
  // The whole dump is compared, so the order of the members counts too. The credential ID itself
  // is not repeated, only whether there is one.
  EXPECT_EQ(key_info->dump(), R"({"format":"zevrin-key-backup","version":1,"createdAt":"2026-04-01T00:00:00+00:00",)"
                              R"("encryptionMethod":"hmac-secret","productName":"Soft Key",)"
                              R"("aaguid":"5f3b7c1e21214d0a9b610c2e514e2121","hasCredentialId":true})");
  const auto password_info = inspect_backup_file(password_envelope(kEmptyPayload).dump());
  ASSERT_TRUE(password_info.ok());
  EXPECT_EQ((*password_info)["productName"], nullptr);
  EXPECT_EQ((*password_info)["aaguid"], nullptr);
  EXPECT_EQ((*password_info)["hasCredentialId"], false);
}

// The file as the export writes it: pretty, the optional members left out, Base64url without
// padding, and two exports of one ledger differ in every random part.
TEST(BackupWriting, PasswordExportsOpenAndNeverRepeatTheirRandomParts) {
  LedgerFolder folder;
  ASSERT_TRUE(save_key_store(folder.data_folder(), {testing::sample_record("a"), testing::sample_record("b")}).ok());
  // A single blank is a usable password, while the empty one below is refused: passwords are
  // neither trimmed nor checked for being blank.
  const auto first = export_backup_password(folder.data_folder(), qvd::SecretText(" "));
  const auto second = export_backup_password(folder.data_folder(), qvd::SecretText(" "));
  ASSERT_TRUE(first.ok() && second.ok());
  const qvd::Json one = qvd::Json::parse(*first);
  const qvd::Json two = qvd::Json::parse(*second);
  EXPECT_TRUE(first->starts_with("{\n  \"format\": \"zevrin-key-backup\",\n  \"version\": 1,\n  \"createdAt\": "));
  EXPECT_FALSE(first->ends_with("\n"));
  // Method, salt and nonce. The members that only a security key fills are left out, not written
  // as null.
  EXPECT_EQ(one["encryption"].size(), 3u);
  for (const char* member : {"salt", "nonce"}) {
    EXPECT_NE(one["encryption"][member], two["encryption"][member]) << member;
    EXPECT_EQ(one["encryption"][member].get<std::string>().find_first_of("=+/"), std::string::npos);
  }
  EXPECT_NE(one["payload"], two["payload"]);
  EXPECT_EQ(export_backup_password(folder.data_folder(), qvd::SecretText("")).error(),
            "暗号化パスワードを入力してください。");

  // The second ledger starts without these keys, so both count as added and the two stores must
  // end up equal.
  LedgerFolder elsewhere;
  const auto summary = import_backup_password(elsewhere.data_folder(), *first, qvd::SecretText(" "));
  ASSERT_TRUE(summary.ok()) << summary.error();
  EXPECT_EQ(summary->added_keys, 2u);
  EXPECT_EQ(*load_key_store(elsewhere.data_folder()), *load_key_store(folder.data_folder()));
}

class BackupWritingLog : public pipeline_test::LoggedTest {};

TEST_F(BackupWritingLog, UnreadableNamesAndTemplateStillExport) {
  LedgerFolder folder;
  // A folder under the file's name makes the reading fail with "Is a directory", whoever runs the
  // test.
  std::filesystem::create_directories(folder.data() / "fingerprints.json");
  std::filesystem::create_directories(folder.template_file());
  const std::vector<std::string> warnings{
      "[WARN][zevrin_ostrel_lib::app_log] Load fingerprint names failed: "
      "fingerprints.json の読み込みに失敗しました: Is a directory",
      "[WARN][zevrin_ostrel_lib::app_log] Load ledger template failed: "
      "台帳テンプレートの読み込みに失敗しました: Is a directory"};

  // Names and template are extras of a backup: a failed load costs a warning, and the payload goes
  // on with no names and no template.
  auto payload = collect_backup_payload(folder.data_folder());
  ASSERT_TRUE(payload.ok()) << payload.error();
  EXPECT_TRUE(payload->fingerprint_names.empty());
  EXPECT_FALSE(payload->ledger_template.has_value());
  EXPECT_EQ(lines(), warnings);

  // The export collects the payload again, so both warnings come a second time before the line for
  // its success: 2 + 2 + 1 = 5 lines in all.
  EXPECT_TRUE(export_backup_password(folder.data_folder(), qvd::SecretText("pw")).ok());
  std::vector<std::string> expected = warnings;
  expected.insert(expected.end(), warnings.begin(), warnings.end());
  expected.push_back("[INFO][zevrin_ostrel_lib::app_log] Export backup (password) succeeded");
  EXPECT_EQ(lines(), expected);
}

}  // namespace
}  // namespace zo::ledger
