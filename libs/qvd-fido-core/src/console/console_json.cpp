// The console's records as JSON: every member, an absent one as null, in the records' order.

#include <type_traits>

#include "qvd/ctap_console.hpp"

namespace qvd {
namespace {

template <class Record, class Members>
Json written(const Record& record, Members members) {
  Json out = Json::object();
  members(record, [&](const char* name, const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<Field, std::vector<HidPacketDto>>) {
      Json list = Json::array();
      for (const HidPacketDto& packet : field) list.push_back(to_json(packet));
      out[name] = std::move(list);
    } else if constexpr (std::is_same_v<Field, Json>) {
      out[name] = field;
    } else {
      out[name] = or_null(std::optional(field));
    }
  });
  return out;
}

}  // namespace

Json to_json(const HidPacketDto& packet) { return written(packet, HidPacketMembers{}); }

Json to_json(const CtapCommandResponse& response) { return written(response, CtapCommandResponseMembers{}); }

}  // namespace qvd
