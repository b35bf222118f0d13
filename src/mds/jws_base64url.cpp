#include "mds/jws_base64url.hpp"

#include "mds/verify.hpp"
#include "support/base64.hpp"

namespace zo::mds {

qvd::Result<std::string> decode_base64url_mds(std::string_view part) {
  while (!part.empty() && part.back() == '=') part.remove_suffix(1);
  std::optional<std::string> bytes = support::decode_base64_characters<std::string>(part, support::Base64Alphabet::url);
  if (!bytes) return qvd::fail(mds_invalid_error("base64url の形式が正しくありません"));
  return std::move(*bytes);
}

}  // namespace zo::mds
