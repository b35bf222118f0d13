#pragma once
// The metadata commands: the stored data's status, the two lookups by AAGUID and the update.
// Their bodies reach the process's metadata service (service.hpp) and need nothing else.

#include <vector>

#include "pipeline/command.hpp"

namespace zo::mds {

using MdsCommand = pipeline::Command<pipeline::NoEnvironment>;

const std::vector<MdsCommand>& mds_commands();

}  // namespace zo::mds
