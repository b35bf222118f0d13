#pragma once
// keys.json read in one pass straight into records. The strict reader (key_store_reader.hpp)
// builds a DOM first and takes several times as long; a ledger of 10,000 records must load in a
// fraction of a second. This reader takes only what a ledger usually holds: the members of the
// format in any order with any JSON white space, `protocol`, `updatedAt` and `customFields` left
// out or null where allowed, and custom-field values that are texts, numbers, true, false or
// null. Whatever else it meets (a fault, a repeated member, a member of another name, a nested
// custom-field value, a number it cannot read exactly as the strict reader does) it leaves to the
// strict reader, which decides and words the failure; on the texts it does read, both give the
// same records.

#include <optional>
#include <string_view>

#include "ledger/key_record.hpp"

namespace zo::ledger {

// The file, or nothing when the strict reader must decide.
std::optional<KeyStoreFile> read_key_store_quickly(std::string_view text);

}  // namespace zo::ledger
