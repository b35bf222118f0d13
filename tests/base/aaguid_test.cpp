// The comparison form of AAGUID texts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qvd/aaguid.hpp"

namespace {

TEST(StripAaguidDashes, ComparisonForm) {
  struct Case {
    std::string aaguid;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"CB69481E-8FF7-4039-93EC-0A2729A154A8", "cb69481e8ff7403993ec0a2729a154a8"},
      {"cb69481e8ff7403993ec0a2729a154a8", "cb69481e8ff7403993ec0a2729a154a8"},
      {"00000000-0000-0000-0000-000000000000", std::nullopt},
      {"", std::nullopt},
      {"----", std::nullopt},
      {"0000-0001", "00000001"},
      {"1", "1"},
      {"{AB-xy Z}", "{abxy z}"},
  };
  for (const Case& c : cases) EXPECT_EQ(qvd::strip_aaguid_dashes(c.aaguid), c.expected) << c.aaguid;
}

}  // namespace
