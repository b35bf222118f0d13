#pragma once
// The name under which a running program answers later starts of the same profile on the
// desktop's session bus. The usual profile (the data folder under the user's default data home)
// answers to the application identifier itself; a profile elsewhere (XDG_DATA_HOME set, as test
// runs do) to the identifier with a suffix drawn from its data folder, so that programs of
// different profiles run side by side while two starts of one profile never do.

#include <filesystem>
#include <string>
#include <string_view>

namespace zo::platform {

// `default_data_home` is where the user's data lives without XDG_DATA_HOME (~/.local/share).
std::string instance_id(std::string_view identifier, const std::filesystem::path& data_folder,
                        const std::filesystem::path& default_data_home);

}  // namespace zo::platform
