#include "config/security_policy.hpp"

#include <gtest/gtest.h>

#include <array>

namespace vellacor::config {
namespace {

TEST(ConfigSecurityPolicy, ProductionPolicyListsDirectivesAndSourcesInOrder) {
  EXPECT_EQ(serialize(base_policy(PolicyKind::production)),
            "default-src 'self'; "
            "connect-src 'self' ipc://localhost "
            "https://vellacor.supabase.co wss://vellacor.supabase.co "
            "https://api.vellacor.app wss://api.vellacor.app "
            "https://api2.vellacor.app wss://api2.vellacor.app "
            "https://api3.vellacor.app wss://api3.vellacor.app; "
            "img-src 'self' data: blob: https://vellacor.supabase.co https://api.vellacor.app "
            "https://api2.vellacor.app https://api3.vellacor.app; "
            "media-src 'self' blob: data:; "
            "style-src 'self' 'unsafe-inline'; "
            "script-src 'self'; "
            "font-src 'self'; "
            "object-src 'none'; "
            "frame-src 'none'; "
            "base-uri 'none'; "
            "form-action 'none'");
}

TEST(ConfigSecurityPolicy, DevelopmentPolicyAdmitsTheDevServerSocketAndInlineScripts) {
  EXPECT_EQ(serialize(base_policy(PolicyKind::development)),
            "default-src 'self'; "
            "connect-src 'self' ipc://localhost ws://127.0.0.1:1420 "
            "https://vellacor.supabase.co wss://vellacor.supabase.co "
            "https://api.vellacor.app wss://api.vellacor.app "
            "https://api2.vellacor.app wss://api2.vellacor.app "
            "https://api3.vellacor.app wss://api3.vellacor.app; "
            "img-src 'self' data: blob: https://vellacor.supabase.co https://api.vellacor.app "
            "https://api2.vellacor.app https://api3.vellacor.app; "
            "media-src 'self' blob: data:; "
            "style-src 'self' 'unsafe-inline'; "
            "script-src 'self' 'unsafe-inline'; "
            "font-src 'self'; "
            "object-src 'none'; "
            "frame-src 'none'; "
            "base-uri 'none'; "
            "form-action 'none'");
}

// Two keys sharing one script, a second script and a stylesheet, in table order.
constexpr std::array<Asset, 4> kAssets{{
    {"/assets/en-a.js", {}, 0, "'sha256-AAAA'"},
    {"/assets/en-US-a.js", {}, 0, "'sha256-AAAA'"},
    {"/assets/index-b.css", {}, 0, ""},
    {"/assets/index-c.js", {}, 0, "'sha256-CCCC'"},
}};

TEST(ConfigSecurityPolicy, PagePolicyAllowsEachStoredScriptOnceInScriptSrc) {
  auto base = serialize(base_policy(PolicyKind::production));
  auto header = page_policy(PolicyKind::production, kAssets);

  auto scripts = std::string("script-src 'self'");
  auto at = base.find(scripts) + scripts.size();
  auto expected = base;
  expected.insert(at, " 'sha256-AAAA' 'sha256-CCCC'");
  EXPECT_EQ(header, expected);
}

TEST(ConfigSecurityPolicy, PagePolicyWithoutScriptsIsTheBasePolicy) {
  EXPECT_EQ(page_policy(PolicyKind::production, {}),
            serialize(base_policy(PolicyKind::production)));
}

// A hash source would make the web view ignore 'unsafe-inline', and inline scripts must
// keep running during development.
TEST(ConfigSecurityPolicy, DevelopmentPagePolicyKeepsInlineScriptsAllowed) {
  EXPECT_EQ(page_policy(PolicyKind::development, kAssets),
            serialize(base_policy(PolicyKind::development)));
}

}  // namespace
}  // namespace vellacor::config
