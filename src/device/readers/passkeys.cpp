#include "device/readers/passkeys.hpp"

#include "device/readers/record_members.hpp"

namespace zo::device {
namespace readers {
namespace {

qvd::Result<qvd::PasskeyEntryDto> passkey_entry(const qvd::Json& element) {
  return read_record<qvd::PasskeyEntryDto>(element, "struct PasskeyEntryDto", PasskeyEntryMembers{});
}

}  // namespace

qvd::Result<PasskeyMetadataDto> passkey_metadata(const qvd::Json& reply) {
  return read_record<PasskeyMetadataDto>(reply, "struct PasskeyMetadataDto", PasskeyMetadataMembers{});
}

qvd::Result<std::vector<qvd::PasskeyEntryDto>> passkey_list(const qvd::Json& reply) {
  return each_element<qvd::PasskeyEntryDto>(reply, passkey_entry);
}

}  // namespace readers

qvd::Json to_json(const PasskeyMetadataDto& metadata) {
  return readers::write_record(metadata, PasskeyMetadataMembers{});
}

qvd::Json to_json(const std::vector<qvd::PasskeyEntryDto>& passkeys) {
  qvd::Json out = qvd::Json::array();
  for (const qvd::PasskeyEntryDto& passkey : passkeys) out.push_back(readers::write_record(passkey, PasskeyEntryMembers{}));
  return out;
}

}  // namespace zo::device
