#include "ledger/model_check.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace zo::ledger {
namespace {

// The reduced form, or none for an AAGUID that names no model.
std::optional<std::string> model_of(std::string_view aaguid) {
  std::string reduced;
  for (const char c : aaguid) {
    if (c == '-') continue;
    reduced += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (std::all_of(reduced.begin(), reduced.end(), [](char c) { return c == '0'; })) return std::nullopt;
  return reduced;
}

}  // namespace

bool aaguids_differ(std::string_view record_aaguid, std::string_view key_aaguid) {
  const auto record_model = model_of(record_aaguid);
  const auto key_model = model_of(key_aaguid);
  return record_model && key_model && *record_model != *key_model;
}

}  // namespace zo::ledger
