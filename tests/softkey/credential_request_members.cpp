#include "softkey/credential_request_members.hpp"

#include <span>

#include "softkey/ctap_status.hpp"
#include "softkey/request_cbor.hpp"

namespace softkey {

std::variant<std::vector<Bytes>, std::uint8_t> read_credential_list(const Capabilities& capabilities,
                                                                    const qvd::cbor::Array* list) {
  std::vector<Bytes> ids;
  if (list == nullptr) return ids;
  const auto& most = capabilities.max_credential_count_in_list;
  std::size_t count = list->size();
  if (most && count > *most) {
    if (!capabilities.ignores_ids_past_list_limit) return kCtap2ErrLimitExceeded;
    count = static_cast<std::size_t>(*most);
  }
  for (const qvd::cbor::Value& descriptor : std::span(*list).first(count)) {
    if (descriptor.as_map() == nullptr) return kCtap2ErrCborUnexpectedType;
    RequestMembers members(descriptor);
    const auto type = members.text("type");
    auto id = members.bytes("id");
    if (members.error()) return members.error();
    if (!type || !id) return kCtap2ErrMissingParameter;
    const auto& longest = capabilities.max_credential_id_length;
    if (*type != "public-key" || (longest && id->size() > *longest)) continue;
    ids.push_back(std::move(*id));
  }
  return ids;
}

std::variant<RequestOptions, std::uint8_t> read_options(const qvd::cbor::Value* options) {
  RequestOptions read;
  if (options == nullptr) return read;
  RequestMembers members(*options);
  read.rk = members.boolean("rk");
  read.up = members.boolean("up");
  read.uv = members.boolean("uv");
  if (members.error()) return members.error();
  return read;
}

}  // namespace softkey
