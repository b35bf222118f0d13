#include "fido/response_status.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "ctap2/status.hpp"

namespace qvd::fido {
namespace {

constexpr std::string_view kStatusPrefix = "response_status err = 0x";

struct StatusTextCase {
  std::uint8_t status;
  std::string_view text;
};

TEST(FormatCtapResponseStatus, WritesHexAndTheShortTablesName) {
  constexpr StatusTextCase kCases[] = {
      {0x2E, "response_status err = 0x2E"},  // no name: nothing after the digits
      {0x31, "response_status err = 0x31 CTAP2_ERR_PIN_INVALID"},
      {0x05, "response_status err = 0x05"},
      {0x00, "response_status err = 0x00"},
      {0x12, "response_status err = 0x12"},  // just below the table
      {0x13, "response_status err = 0x13 CTAP2_ERR_INVALID_CBOR_TYPE"},
      {0x19, "response_status err = 0x19 CTAP2_ERR_CREDENTIAL_EXCLUDED"},
      {0x2C, "response_status err = 0x2C CTAP2_ERR_INVALID_OPTION"},
      {0x2D, "response_status err = 0x2D"},
      {0x36, "response_status err = 0x36 CTAP2_ERR_PIN_REQUIRED"},
      {0x38, "response_status err = 0x38"},
      {0x3F, "response_status err = 0x3F CTAP2_ERR_UV_INVALID"},
      {0x40, "response_status err = 0x40"},  // just above the table
      {0xAB, "response_status err = 0xAB"},
      {0xFF, "response_status err = 0xFF"},
  };
  for (const StatusTextCase& c : kCases) EXPECT_EQ(format_ctap_response_status(c.status), c.text);
}

// The short table names 19 statuses, and where it names one it agrees with the CTAP2 client,
// so the same status reads the same wherever it failed.
TEST(FormatCtapResponseStatus, NamesNineteenStatusesLikeTheClient) {
  int named = 0;
  for (int status = 0; status <= 0xFF; ++status) {
    const auto byte = static_cast<std::uint8_t>(status);
    const std::string text = format_ctap_response_status(byte);
    ASSERT_TRUE(text.starts_with(kStatusPrefix)) << text;
    EXPECT_NE(text.back(), ' ') << text;
    const std::string client = ctap2::ctap_client_status_text(byte);
    EXPECT_EQ(text.substr(kStatusPrefix.size() - 2, 4), client.substr(0, 4));
    if (text.size() == kStatusPrefix.size() + 2) continue;
    ++named;
    EXPECT_EQ(text.substr(kStatusPrefix.size() + 3), ctap2::ctap_status_name(byte)) << text;
  }
  EXPECT_EQ(named, 19);
}

}  // namespace
}  // namespace qvd::fido
