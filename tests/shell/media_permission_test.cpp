#include "shell/media_permission.hpp"

#include <gtest/gtest.h>

namespace vellacor::shell {
namespace {

struct Case {
  const char* name;
  const char* label;
  const char* uri;
  MediaRequest request;
  bool granted;
};

TEST(MediaPermission, GrantsTheMicrophoneOnlyToTheMainWindowsOwnPages) {
  const MediaRequest microphone{.audio = true};
  const Case cases[] = {
      {"own page in the main window", "main", "vellacor://localhost/", microphone, true},
      {"own page deeper in", "main", "vellacor://localhost/index.html#today", microphone, true},
      {"widget window", "widget", "vellacor://localhost/widget.html", microphone, false},
      {"another origin", "main", "https://example.com/", microphone, false},
      {"look-alike host", "main", "vellacor://localhost.evil/", microphone, false},
      {"blank page", "main", "about:blank", microphone, false},
      {"camera too", "main", "vellacor://localhost/", {.audio = true, .video = true}, false},
      {"camera alone", "main", "vellacor://localhost/", {.video = true}, false},
      {"screen capture", "main", "vellacor://localhost/", {.audio = true, .display = true}, false},
      {"nothing asked", "main", "vellacor://localhost/", {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grant_media_request(c.label, c.uri, c.request), c.granted) << c.name;
  }
}

}  // namespace
}  // namespace vellacor::shell
