#pragma once
// How large each file may be that the program writes and reads again. One bound per file, held
// by its reader and its writer alike: a writer refuses a change whose result its reader would
// refuse, so the program never makes a file that it cannot open again (and that the user then
// could not shrink through it either).

#include <cstddef>
#include <cstdint>

#include "qvd/result.hpp"

namespace zo::support {

inline constexpr std::uintmax_t kMiB = 1024 * 1024;

// keys.json. A ledger of 10,000 records, each with a memo, tags and five custom fields, takes
// about 10 MB; 10,000 records whose nickname, memo and tags are all filled to their limits in
// Japanese text (ledger/record_text_limits.hpp) take about 26 MB.
inline constexpr std::uintmax_t kMaxLedgerFileBytes = 32 * kMiB;

// ledger_template.json. Fifty active fields, each with a label, a default value and a dozen
// options, take some 100 KB; the bound leaves room for years of archived fields.
inline constexpr std::uintmax_t kMaxTemplateFileBytes = 1 * kMiB;

// fingerprints.json: names keyed by the keys' template ids, of which a ledger holds a few
// hundred, each line well under 100 bytes.
inline constexpr std::uintmax_t kMaxFingerprintNamesFileBytes = 1 * kMiB;

// mds.jwt, the metadata BLOB as downloaded: the download takes no more.
inline constexpr std::uintmax_t kMaxMetadataBlobFileBytes = 64 * kMiB;

// mds.json, the metadata kept from the BLOB: a part of its payload, never larger than the BLOB.
inline constexpr std::uintmax_t kMaxMetadataCacheFileBytes = 64 * kMiB;

// A backup holds the three ledger files' content as one compact JSON payload (compact text is
// never longer than the pretty text of the files), sealed and written in Base64url inside an
// envelope. Its bound follows from theirs, so that every ledger the program accepts can be
// backed up and restored.
inline constexpr std::uintmax_t kBackupPayloadFrameBytes = 4 * 1024;  // version, exportedAt, member names
inline constexpr std::uintmax_t kBackupSealBytes = 16;                // the AES-GCM tag
inline constexpr std::uintmax_t kBackupEnvelopeHeadBytes = 64 * 1024;  // all of the envelope but the payload
inline constexpr std::uintmax_t kMaxBackupPayloadBytes =
    kMaxLedgerFileBytes + kMaxTemplateFileBytes + kMaxFingerprintNamesFileBytes + kBackupPayloadFrameBytes;

// Base64url without padding: four characters for every three bytes, and two or three for the
// one or two bytes left over.
constexpr std::uintmax_t unpadded_base64_length(std::uintmax_t bytes) { return (bytes * 4 + 2) / 3; }

inline constexpr std::uintmax_t kMaxBackupFileBytes =
    unpadded_base64_length(kMaxBackupPayloadBytes + kBackupSealBytes) + kBackupEnvelopeHeadBytes;

// Fails with "the file would be larger than {limit} bytes" when `size` is over `limit`; the
// writers put it into their own write-failure texts.
qvd::Result<void> check_written_size(std::uintmax_t size, std::uintmax_t limit);

}  // namespace zo::support
