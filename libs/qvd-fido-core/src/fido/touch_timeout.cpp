#include "fido/touch_timeout.hpp"

#include <string>

#include "fido/coded_texts.hpp"

namespace qvd::fido {

Failure map_touch_timeout_error(Failure failure) {
  if (failure.kind != FailureKind::Timeout) return failure;
  return reworded(std::move(failure), std::string(kUserActionTimeout));
}

}  // namespace qvd::fido
