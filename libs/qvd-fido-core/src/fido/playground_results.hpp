#pragma once
// Building the playground's results (qvd/playground_results.hpp) from what the key answered.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ctap2/authenticator_data.hpp"
#include "qvd/playground_results.hpp"

namespace qvd::fido {

PlaygroundFlags playground_flags(std::uint8_t flags);

// The names of the extension outputs of authenticator data, in the key's order, of those in
// `known`; the values are not reported.
std::vector<std::string> extension_names(const ctap2::AuthenticatorData& auth_data,
                                         std::initializer_list<std::string_view> known);

}  // namespace qvd::fido
