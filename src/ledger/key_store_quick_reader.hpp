#pragma once
// keys.json (and a backup's envelope and payload) read in one pass straight into records. The
// strict reader (key_store_reader.hpp) builds a DOM first and takes several times as long; a
// ledger of 10,000 records must load in a fraction of a second. This reader takes only what a ledger usually holds: the members of the
// format in any order with any JSON white space, `protocol`, `updatedAt` and `customFields` left
// out or null where allowed, and custom-field values that are texts, numbers, true, false or
// null. Whatever else it meets (a fault, a repeated member, a member of another name, a nested
// custom-field value, a number it cannot read exactly as the strict reader does) it leaves to the
// strict reader, which decides and words the failure; on the texts it does read, both give the
// same records.

#include <optional>
#include <string_view>

#include "ledger/backup_envelope.hpp"
#include "ledger/backup_payload.hpp"
#include "ledger/key_record.hpp"

namespace zo::ledger {

// The file, or nothing when the strict reader must decide.
std::optional<KeyStoreFile> read_key_store_quickly(std::string_view text);

// The same for a backup's payload (backup_payload.hpp), whose records are the bulk of it: its
// five members in any order, the template handed to the template's reader, any other member left
// to the strict reader.
std::optional<BackupPayload> read_backup_payload_quickly(std::string_view text);

// The same for a backup's envelope, whose payload text is megabytes: the five members and those
// of `encryption`, with no other.
std::optional<BackupEnvelope> read_backup_envelope_quickly(std::string_view text);

}  // namespace zo::ledger
