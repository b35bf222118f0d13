// libfido2 as an independent peer of whole security-key backups on a software key: a backup
// our export sealed opens with the hmac-secret output libfido2 obtains for the file's credential
// and salt, and a backup sealed with libfido2's output for its own credential imports here.

#include <gtest/gtest.h>

#include "device/client.hpp"
#include "fido/relying_parties.hpp"
#include "ledger/backup_cipher.hpp"
#include "ledger/backup_envelope.hpp"
#include "ledger/backup_export.hpp"
#include "ledger/backup_import.hpp"
#include "ledger/backup_payload.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/ledger_folder.hpp"
#include "peer/peer_credentials.hpp"
#include "peer/peer_key.hpp"
#include "support/base64.hpp"

namespace {

using namespace zo::ledger;
using zo::ledger::testing::LedgerFolder;
using zo::ledger::testing::sample_record;
using peer::PeerKey;

const std::string kBackupRp(qvd::fido::kBackupRelyingParty.id);

std::vector<std::uint8_t> decoded(const std::string& text) {
  return *zo::support::decode_base64_characters<std::vector<std::uint8_t>>(text, zo::support::Base64Alphabet::url);
}

class BackupFilePeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(peer.open_status, FIDO_OK) << fido_strerr(peer.open_status);
    ASSERT_TRUE(save_key_store(folder.data_folder(), {sample_record("a"), sample_record("b")}).ok());
  }

  // libfido2's hmac-secret output for the credential and the salt, with the PIN.
  std::vector<unsigned char> their_output(const std::vector<unsigned char>& credential_id,
                                          const std::vector<unsigned char>& salt) {
    peer::Assertion assertion = peer::assertion_request(kBackupRp.c_str(), {.allowed = {credential_id}, .salts = salt});
    peer.key.touch();
    EXPECT_EQ(fido_dev_get_assert(peer.device.get(), assertion.get(), "1234"), FIDO_OK);
    return peer::hmac_secret_of(assertion.get());
  }

  PeerKey peer{softkey::KeyConfig::ctap21().with_pin("1234")};
  qvd::DeviceService service{peer.hid, peer.clock};
  zo::device::DeviceClient client{service};
  LedgerFolder folder;
};

TEST_F(BackupFilePeer, OurBackupOpensWithTheirOutput) {
  peer.key.touch();
  peer.key.touch();
  const auto file = export_backup_hmac(folder.data_folder(), client, qvd::SecretText("1234"));
  ASSERT_TRUE(file.ok()) << file.error();
  const BackupEnvelope envelope = *deserialize_backup_envelope(*file);

  const auto output = their_output(decoded(*envelope.encryption.credential_id), decoded(envelope.encryption.salt));
  ASSERT_EQ(output.size(), kBackupKeyBytes);
  BackupNonce nonce{};
  std::ranges::copy(decoded(envelope.encryption.nonce), nonce.begin());
  const auto plaintext = decrypt_backup_payload(BackupKey(std::span<const std::uint8_t, 32>(output.data(), 32)), nonce,
                                                decoded(envelope.payload));
  ASSERT_TRUE(plaintext.ok()) << plaintext.error();
  EXPECT_EQ(deserialize_backup_payload(*plaintext)->keys, *load_key_store(folder.data_folder()));
}

TEST_F(BackupFilePeer, BackupSealedWithTheirOutputImportsHere) {
  peer::Credential credential = peer::credential_request(kBackupRp.c_str(), {});
  peer.key.touch();
  ASSERT_EQ(fido_dev_make_cred(peer.device.get(), credential.get(), "1234"), FIDO_OK);
  const auto credential_id = peer::credential_id(credential.get());
  const std::vector<unsigned char> salt(32, 0x42);
  const auto output = their_output(credential_id, salt);
  ASSERT_EQ(output.size(), kBackupKeyBytes);

  const std::string payload = *serialize_backup_payload(BackupPayload{.exported_at = "2026-01-01T00:00:00+00:00",
                                                                      .keys = *load_key_store(folder.data_folder())});
  const auto sealed = encrypt_backup_payload(BackupKey(std::span<const std::uint8_t, 32>(output.data(), 32)),
                                             std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
  const BackupEnvelope envelope{.created_at = "2026-01-01T00:00:00+00:00",
                                .encryption = {.method = "hmac-secret",
                                               .salt = zo::support::encode_base64url(salt),
                                               .nonce = zo::support::encode_base64url(sealed->nonce),
                                               .credential_id = zo::support::encode_base64url(credential_id)},
                                .payload = zo::support::encode_base64url(sealed->sealed)};

  LedgerFolder empty;
  peer.key.touch();
  const auto summary =
      import_backup_hmac(empty.data_folder(), client, *serialize_backup_envelope(envelope), qvd::SecretText("1234"));
  ASSERT_TRUE(summary.ok()) << summary.error();
  EXPECT_EQ(summary->added_keys, 2u);
  EXPECT_EQ(*load_key_store(empty.data_folder()), *load_key_store(folder.data_folder()));
}

}  // namespace
