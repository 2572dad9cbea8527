#include "app/request_limits.hpp"

#include <gtest/gtest.h>

namespace vellacor {
namespace {

// A request body is bounded by the largest argument its command accepts, and refused with
// that command's own sentence.
TEST(AppRequestLimits, BoundEachCommandByItsLargestArgument) {
  constexpr std::size_t kRoom = 65'536;
  const struct {
    const char* command;
    bool raw_bytes;
    std::size_t bytes;
    const char* refusal;
  } cases[] = {
      {"write_workspace", false, 67'108'864 + kRoom, "Workspace is too large."},
      {"save_attachment", true, 20'971'520,
       "Attachment type or size is unsupported (maximum 20 MB)."},
      {"save_attachment", false, 4 * 20'971'520 + kRoom,
       "Attachment type or size is unsupported (maximum 20 MB)."},
      {"set_reminders", false, 67'108'864 + kRoom,
       "invalid args for command `set_reminders`: the request is larger than 67174400 bytes"},
  };
  for (const auto& c : cases) {
    const auto limit = body_limit(c.command, c.raw_bytes);
    EXPECT_EQ(limit.bytes, c.bytes) << c.command;
    EXPECT_EQ(limit.refusal, c.refusal) << c.command;
  }
}

}  // namespace
}  // namespace vellacor
