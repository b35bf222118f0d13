/*
 * Checks how an application identifier and a profile folder become an instance name: the folder
 * under the data home keeps the plain identifier, and another folder gets a suffixed name that GIO
 * still accepts as an application id.
 */
#include "platform/instance_id.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

namespace zo::platform {
namespace {

const std::filesystem::path kDataHome = "/home/ada/.local/share";

TEST(InstanceId, TheUsualProfileAnswersToTheIdentifier) {
  // A trailing slash or a "./" step must not make the usual profile look like another one.
  for (const char* folder : {"/home/ada/.local/share/com.zevrin.ostrel", "/home/ada/.local/share/com.zevrin.ostrel/",
                             "/home/ada/.local/share/./com.zevrin.ostrel"}) {
    EXPECT_EQ(instance_id("com.zevrin.ostrel", folder, kDataHome), "com.zevrin.ostrel") << folder;
  }
}

TEST(InstanceId, OtherProfilesRunBesideItAndEachOther) {
  const std::string first = instance_id("com.zevrin.ostrel", "/tmp/zo-e2e-1/data/com.zevrin.ostrel", kDataHome);
  const std::string second = instance_id("com.zevrin.ostrel", "/tmp/zo-e2e-2/data/com.zevrin.ostrel", kDataHome);
  // The last folder name is the usual one here, so only the whole path can tell the profiles
  // apart.
  const std::string other_home = instance_id("com.zevrin.ostrel", "/home/bob/.local/share/com.zevrin.ostrel", kDataHome);
  for (const std::string& id : {first, second, other_home}) {
    EXPECT_TRUE(id.starts_with("com.zevrin.ostrel.p")) << id;
    EXPECT_NE(id, "com.zevrin.ostrel");
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
  }
  EXPECT_NE(first, second);
  EXPECT_NE(first, other_home);
  // One profile, however its folder is written, is one name.
  EXPECT_EQ(first, instance_id("com.zevrin.ostrel", "/tmp/zo-e2e-1/data//com.zevrin.ostrel/", kDataHome));
}

}  // namespace
}  // namespace zo::platform
