#pragma once
// The key material of a backup sealed with a security key: for a backup, a backup credential
// with hmac-secret is made on the key and the key's hmac-secret output for a fresh salt is the
// backup's encryption key; the credential id and the salt travel in the backup file, and a
// restore asks the key again for the same output. The output is a key: it is wiped once
// written into the answer, and an output that is not exactly 32 bytes is never used.

#include <string>

#include "ctap2/hmac_secret.hpp"
#include "ctap2/secret_bytes.hpp"
#include "qvd/json.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

struct BackupSecretTuple {
  ByteString credential_id;
  ctap2::HmacSecretSalt salt{};
  ctap2::SecretBytes output;  // 32 bytes
  std::string product_name;
  std::string aaguid;  // lower-case hexadecimal digits, empty when the key reports none
};

// [credential id, salt, output, product name, AAGUID], byte strings as arrays of numbers.
Json backup_secret_to_json(const BackupSecretTuple& tuple);
// The output alone as an array of numbers, written straight from the wiped bytes.
Json hmac_secret_to_json(const ctap2::SecretBytes& output);

// Opens the key three times: for its getInfo, for the backup credential (the core's own
// makeCredential) and for the assertion that gives the output.
Result<BackupSecretTuple> derive_hmac_secret_for_backup(DeviceService& service, const OptionalPin& pin);

// The 32-byte output for the stored credential id and salt.
Result<ctap2::SecretBytes> recover_hmac_secret_for_restore(DeviceService& service,
                                                           const RecoverHmacSecretForRestore& request);

}  // namespace qvd::fido
