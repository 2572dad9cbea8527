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
      {"https://api.vellacor.app/auth/v1/authorize?provider=github",
       "https://api.vellacor.app/auth/v1/authorize?provider=github"},
      {"https://vellacor.supabase.co/auth/v1/authorize",
       "https://vellacor.supabase.co/auth/v1/authorize"},
      {long_url, nullptr},  // opened below: the limit is 16 KiB exactly
      {long_url + "a", nullptr},
      {"http://vellacor.app/support", nullptr},
      {"https://vellacor.app:8443/support", nullptr},
      {"https://user@vellacor.app/support", nullptr},
      {"https://user:secret@vellacor.app/support", nullptr},
      {"https://evilvellacor.app/", nullptr},
      {"https://vellacor.app.evil.example/", nullptr},
      {"https://api.vellacor.app/auth/v1/authorize/", nullptr},
      {"https://api.vellacor.app/auth/v1/token", nullptr},
      {"https://vellacor.supabase.co/rest/v1/tasks", nullptr},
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
  EXPECT_EQ(shell().opened_urls().size(), 7u);
}

TEST_F(SystemExternalLinks, OpenerFailureIsReported) {
  shell().fail_opener("no browser");
  auto answer = invoke("open_external", {{"url", "https://vellacor.app/"}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "The browser could not be opened.");
}

}  // namespace
}  // namespace vellacor::system
