// libfido2 reads the fingerprints our device service enrolled. It speaks bio enrollment only
// through the prototype command 0x40, so it sees the templates our enrolment made under 0x40 on
// a key of CTAP 2.1 PRE, and under 0x09 on a key of CTAP 2.1 that answers both.

#include <fido/bio.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fido/hex_text.hpp"
#include "peer/peer_key.hpp"
#include "qvd/service.hpp"

namespace {

using peer::PeerKey;
using softkey::KeyConfig;

struct TemplatesFree {
  void operator()(fido_bio_template_array_t* array) const { fido_bio_template_array_free(&array); }
};
using Templates = std::unique_ptr<fido_bio_template_array_t, TemplatesFree>;

struct EnrolledCase {
  const char* name;
  KeyConfig config;
  std::uint8_t enrolled_under;
};

class PeerBio : public ::testing::TestWithParam<EnrolledCase> {};

TEST_P(PeerBio, Libfido2ListsTheFingerprintsWeEnrolled) {
  PeerKey peer(GetParam().config.with_pin("1234"));
  ASSERT_EQ(peer.open_status, FIDO_OK) << fido_strerr(peer.open_status);
  qvd::DeviceService service(peer.hid, peer.clock);
  std::map<std::string, std::string> enrolled;  // template id (hex) -> name
  for (const char* name : {"Thumb", "Index"}) {
    auto entry = service.handle_request(qvd::StartBioEnroll{.pin = qvd::SecretText("1234"), .friendly_name = name},
                                        qvd::discarding_sink());
    ASSERT_TRUE(entry.ok()) << entry.error();
    enrolled[(*entry)["templateId"]] = (*entry)["friendlyName"];
  }
  for (const auto& request : peer.key.ctap_log()) {
    if (request.command == 0x09 || request.command == 0x40) {
      EXPECT_EQ(request.command, GetParam().enrolled_under);
    }
  }

  Templates templates(fido_bio_template_array_new());
  ASSERT_EQ(fido_bio_dev_get_template_array(peer.device.get(), templates.get(), "1234"), FIDO_OK);
  std::map<std::string, std::string> listed;
  for (std::size_t index = 0; index < fido_bio_template_array_count(templates.get()); ++index) {
    const fido_bio_template_t* entry = fido_bio_template(templates.get(), index);
    const std::string id = qvd::fido::to_hex(
        std::span<const std::uint8_t>(fido_bio_template_id_ptr(entry), fido_bio_template_id_len(entry)));
    listed[id] = fido_bio_template_name(entry) ? fido_bio_template_name(entry) : "";
  }
  EXPECT_EQ(listed, enrolled);
  EXPECT_EQ(peer.key.ctap_log().back().command, softkey::kCtapBioEnrollmentPreview) << "libfido2 sends 0x40";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PeerBio,
    ::testing::Values(EnrolledCase{"Ctap21PreUnderThePrototypeCommand",
                                   KeyConfig::ctap21_pre().with_bio_enrollment({softkey::kCtapBioEnrollmentPreview}),
                                   softkey::kCtapBioEnrollmentPreview},
                      EnrolledCase{"Ctap21UnderTheStandardCommand",
                                   KeyConfig::ctap21().with_bio_enrollment({softkey::kCtapBioEnrollment,
                                                                            softkey::kCtapBioEnrollmentPreview}),
                                   softkey::kCtapBioEnrollment}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
