#include "system/external_links.hpp"

#include "desktop/desktop_fixture.hpp"

namespace vellacor::system {
namespace {

using Json = nlohmann::json;

class SystemExternalLinks : public testing::DesktopTest {};

TEST_F(SystemExternalLinks, AllowListDecides) {
  struct Case {
    std::string url;
    const char* opened;  // what the browser gets; nothing when refused
  };
  std::string long_url = "https://vellacor.app/" + std::string(16384 - 21, 'a');
  ASSERT_EQ(long_url.size(), 16384u);
  const Case cases[] = {
      {"https://vellacor.app/support", "https://vellacor.app/support"},
      {"https://www.vellacor.app/", "https://www.vellacor.app/"},
      {"https://vellacor.app:443/support", "https://vellacor.app/support"},
      {"https://vellacor.app/a/../support?q=1#top", "https://vellacor.app/support?q=1#top"},
      {long_url, nullptr},  // opened below: the limit is 16 KiB exactly
      {long_url + "a", nullptr},
      {"http://vellacor.app/support", nullptr},
      {"https://vellacor.app:8443/support", nullptr},
      {"https://user@vellacor.app/support", nullptr},
      {"https://user:secret@vellacor.app/support", nullptr},
      {"https://evilvellacor.app/", nullptr},
      {"https://vellacor.app.evil.example/", nullptr},
      {"https://vellacor.supabase.co/auth/v1/authorize", nullptr},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"vellacor.app/support", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto answer = invoke("open_external", {{"url", c.url}, {"extra", 1}});
    bool long_allowed = c.url == long_url;
    if (c.opened || long_allowed) {
      ASSERT_TRUE(answer) << c.url << ": " << answer.error();
      EXPECT_EQ(std::get<Json>(*answer), nullptr);
      if (c.opened) {
        EXPECT_EQ(shell().opened_urls().back(), c.opened);
      }
    } else {
      ASSERT_FALSE(answer) << c.url;
      EXPECT_EQ(answer.error(), "This external URL is not permitted.") << c.url;
    }
  }
  EXPECT_EQ(shell().opened_urls().size(), 5u);
}

// The sign-in page of a configured backend origin opens, with exactly that origin.
TEST(SystemSignInLinks, OnlyTheConfiguredOriginsAuthorizePath) {
  const std::string origins[] = {"https://project.backend.example", "http://127.0.0.1:54400"};
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://project.backend.example/auth/v1/authorize?provider=google", true},
      {"http://127.0.0.1:54400/auth/v1/authorize?provider=google&redirect_to=x", true},
      {"https://project.backend.example/auth/v1/authorize/", false},
      {"https://project.backend.example/auth/v1/token", false},
      {"https://project.backend.example:8443/auth/v1/authorize", false},
      {"http://project.backend.example/auth/v1/authorize", false},
      {"http://127.0.0.1:54401/auth/v1/authorize", false},
      {"http://127.0.0.1/auth/v1/authorize", false},
      {"http://user@127.0.0.1:54400/auth/v1/authorize", false},
      {"https://vellacor.supabase.co/auth/v1/authorize", false},
  };
  for (const auto& c : cases) {
    auto answer = check_external_url(c.url, origins);
    EXPECT_EQ(answer.has_value(), c.opened) << c.url;
    if (c.opened) EXPECT_EQ(*answer, c.url);
  }
}

TEST_F(SystemExternalLinks, OpenerFailureIsReported) {
  shell().fail_opener("no browser");
  auto answer = invoke("open_external", {{"url", "https://vellacor.app/"}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "The browser could not be opened.");
}

}  // namespace
}  // namespace vellacor::system
