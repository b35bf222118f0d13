// What the page may post to the command handler: JSON text only. Any other value is refused
// as it comes, before WebKit would write it out as JSON, which for a large or deep object
// costs memory (or the stack) before any limit is looked at.

#include "platform/gtk/posted_message.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace zo::platform {
namespace {

const std::string kNotText = "invalid command message: not posted as JSON text";

// Evaluates `script` in a fresh JavaScript context, as the page would build its message.
class PageValue {
 public:
  explicit PageValue(const char* script) : context_(jsc_context_new()), value_(jsc_context_evaluate(context_.get(), script, -1)) {}
  JSCValue* get() const { return value_.get(); }

 private:
  GObjectPtr<JSCContext> context_;
  GObjectPtr<JSCValue> value_;
};

struct PostedCase {
  const char* name;
  const char* script;
  std::string error;  // empty: read as get_device_status
};

void PrintTo(const PostedCase& c, std::ostream* out) { *out << c.name; }

class PostedMessageTest : public ::testing::TestWithParam<PostedCase> {};

TEST_P(PostedMessageTest, OnlyJsonTextIsRead) {
  const PageValue message(GetParam().script);
  const qvd::Result<CommandMessage> read = read_posted_message(message.get());
  if (GetParam().error.empty()) {
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->name, "get_device_status");
    return;
  }
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PostedMessageTest,
    ::testing::Values(
        PostedCase{"json_text", R"(JSON.stringify({cmd: 'get_device_status', args: {}}))", ""},
        PostedCase{"object", R"(({cmd: 'get_device_status', args: {}}))", kNotText},
        // Deep enough that writing it out as JSON would take the stack.
        PostedCase{"deep_object",
                   "let o = {cmd: 'get_device_status', args: {}}; for (let i = 0; i < 100000; ++i) o = {o}; o",
                   kNotText},
        PostedCase{"array_of_a_million", "new Array(1000000).fill('get_device_status')", kNotText},
        PostedCase{"number", "42", kNotText},
        PostedCase{"null", "null", kNotText},
        PostedCase{"text_that_is_not_json", "'get_device_status'", "invalid command message: not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PostedLength, CountsStringsOnly) {
  EXPECT_EQ(posted_length(PageValue("'x'.repeat(3000000)").get()), 3000000u);
  EXPECT_EQ(posted_length(PageValue("({a: 'x'.repeat(3000000)})").get()), 0u);
}

}  // namespace
}  // namespace zo::platform
