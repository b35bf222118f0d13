#pragma once
// For test programs only (they define ZO_FIXTURES_DIR): the fixture file and the key shapes to
// run a test over.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "softkey/info_cases.hpp"
#include "softkey/key_config.hpp"

namespace softkey {

inline std::filesystem::path real_getinfo_file() {
  return std::filesystem::path(ZO_FIXTURES_DIR) / "real-getinfo.json";
}

inline qvd::Result<KeyConfig> fixture_key(std::string_view entry_id) {
  return KeyConfig::from_fixture(real_getinfo_file(), entry_id);
}

// Test parameters are made before any test runs: a fixture that cannot be read stops the test
// program with its reason instead of leaving the fixture cases out unnoticed.
template <class T>
T fixture_or_stop(qvd::Result<T> read) {
  if (!read) throw std::runtime_error("fixture: " + read.error());
  return std::move(*read);
}

// The presets, then every raw fixture entry.
inline std::vector<InfoCase> all_info_cases() {
  auto cases = preset_info_cases();
  for (auto& entry : fixture_or_stop(fixture_info_cases(real_getinfo_file()))) cases.push_back(std::move(entry));
  return cases;
}

}  // namespace softkey
