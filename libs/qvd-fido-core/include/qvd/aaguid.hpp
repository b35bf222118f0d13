#pragma once
// The form in which two AAGUID texts are compared: the health check matches the key's model
// with a ledger record's, the ledger's re-registration asks whether two models differ.

#include <optional>
#include <string>
#include <string_view>

namespace qvd {

// Every "-" removed and A-Z lowered, all other characters kept as they are (neither length nor
// digits are checked). None when nothing remains or only "0"s do: the all-zero AAGUID names no
// model.
std::optional<std::string> strip_aaguid_dashes(std::string_view aaguid);

}  // namespace qvd
