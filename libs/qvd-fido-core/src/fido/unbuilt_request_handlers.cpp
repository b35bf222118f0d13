// The answer of the kinds not built yet.

#include "fido/messages.hpp"
#include "fido/request_handlers.hpp"

namespace qvd::fido {

ServiceAnswer not_implemented() { return fail(std::string(kNotImplemented)); }

}  // namespace qvd::fido
