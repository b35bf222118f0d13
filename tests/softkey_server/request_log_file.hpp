#pragma once
// What a key program received, written when it is unplugged (--request-log FILE), so that an
// end-to-end test can check what the program sent to the key: a JSON array, one object per CTAP2
// request in order, with "command" (its byte) and, for makeCredential, "clientDataHash" (lower
// case hex) and "excludeList" (the number of ids, 0 when the member is absent).

#include <filesystem>
#include <vector>

#include "qvd/result.hpp"
#include "softkey/ctap_commands.hpp"

namespace softkey_server {

qvd::Result<void> write_request_log(const std::filesystem::path& file, const std::vector<softkey::CtapRequest>& log);

}  // namespace softkey_server
