#include "devtools/developer_commands.hpp"

#include "devtools/cbor_conversions.hpp"
#include "devtools/file_text.hpp"
#include "devtools/jwt_parse.hpp"

namespace zo::devtools {
namespace {

template <class T>
qvd::Result<qvd::Json> as_json(qvd::Result<T> result) {
  if (!result) return result.failure();
  return qvd::Json(std::move(*result));
}

}  // namespace

qvd::Result<pipeline::TaskBody> dev_parse_jwt(pipeline::CommandArgs& args, const device::DeviceCommandEnv&) {
  auto jwt = args.text("jwt");
  if (!jwt) return jwt.failure();
  return pipeline::TaskBody([jwt = std::move(*jwt)] { return parse_jwt(jwt); });
}

qvd::Result<pipeline::TaskBody> dev_encode_cbor(pipeline::CommandArgs& args, const device::DeviceCommandEnv&) {
  auto json = args.text("json");
  if (!json) return json.failure();
  auto format = args.optional_text("format");
  if (!format) return format.failure();
  return pipeline::TaskBody(
      [json = std::move(*json), format = std::move(*format)] { return as_json(encode_cbor(json, format)); });
}

qvd::Result<pipeline::TaskBody> dev_decode_cbor(pipeline::CommandArgs& args, const device::DeviceCommandEnv&) {
  auto input = args.optional_text("input");
  if (!input) return input.failure();
  auto hex = args.optional_text("hex");
  if (!hex) return hex.failure();
  auto format = args.optional_text("format");
  if (!format) return format.failure();
  return pipeline::TaskBody([input = std::move(*input), hex = std::move(*hex), format = std::move(*format)] {
    return decode_cbor(input, hex, format);
  });
}

qvd::Result<pipeline::TaskBody> dev_read_file_text(pipeline::CommandArgs& args, const device::DeviceCommandEnv&) {
  auto path = args.text("path");
  if (!path) return path.failure();
  return pipeline::TaskBody(
      [path = std::move(*path)] { return as_json(read_file_text(platform::process_user_file_grants(), path)); });
}

}  // namespace zo::devtools
