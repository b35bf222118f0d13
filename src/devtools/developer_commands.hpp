#pragma once
// The developer tools' four commands: dev_parse_jwt, dev_encode_cbor, dev_decode_cbor and
// dev_read_file_text. Stateless: none touches a key, a lock or a stored file other than the one
// it is asked to read, and none logs.

#include "device/commands/device_commands.hpp"
#include "pipeline/command.hpp"

namespace zo::devtools {

qvd::Result<pipeline::TaskBody> dev_parse_jwt(pipeline::CommandArgs& args, const device::DeviceCommandEnv& env);
qvd::Result<pipeline::TaskBody> dev_encode_cbor(pipeline::CommandArgs& args, const device::DeviceCommandEnv& env);
qvd::Result<pipeline::TaskBody> dev_decode_cbor(pipeline::CommandArgs& args, const device::DeviceCommandEnv& env);
qvd::Result<pipeline::TaskBody> dev_read_file_text(pipeline::CommandArgs& args, const device::DeviceCommandEnv& env);

}  // namespace zo::devtools
