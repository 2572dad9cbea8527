/*
 * Pins the exact text of the content security policy, for production and development, with and
 * without backend origins. A base policy is built first and turned into a header; the page policy
 * then adds the hashes of stored scripts to it, in production only. Whole strings are compared, so
 * changing the order of directives or sources fails these tests too.
 */
#include "config/security_policy.hpp"

#include <gtest/gtest.h>

#include <array>

namespace vellacor::config {
namespace {

// The configured backend's origins: they are the only hosts the page may reach.
const std::string kOrigins[] = {"https://project.backend.example", "https://api.example.cn:8443",
                                "http://127.0.0.1:54400"};

// Each origin appears twice in connect-src, the second time as a web socket: https becomes wss,
// http becomes ws, and the port is kept. Images get only the first form.
TEST(ConfigSecurityPolicy, ProductionPolicyListsDirectivesAndSourcesInOrder) {
  EXPECT_EQ(serialize(base_policy(PolicyKind::production, kOrigins)),
            "default-src 'self'; "
            "connect-src 'self' ipc://localhost "
            "https://project.backend.example wss://project.backend.example "
            "https://api.example.cn:8443 wss://api.example.cn:8443 "
            "http://127.0.0.1:54400 ws://127.0.0.1:54400; "
            "img-src 'self' data: blob: https://project.backend.example "
            "https://api.example.cn:8443 http://127.0.0.1:54400; "
            "media-src 'self' blob: data:; "
            "style-src 'self' 'unsafe-inline'; "
            "script-src 'self'; "
            "font-src 'self'; "
            "object-src 'none'; "
            "frame-src 'none'; "
            "base-uri 'none'; "
            "form-action 'none'");
}

// Leaving out the origins adds no backend host. Development still differs from production by a
// local web socket in connect-src and 'unsafe-inline' in script-src.
TEST(ConfigSecurityPolicy, WithoutABackendThePageReachesNoOtherHost) {
  EXPECT_EQ(serialize(base_policy(PolicyKind::development)),
            "default-src 'self'; "
            "connect-src 'self' ipc://localhost ws://127.0.0.1:1420; "
            "img-src 'self' data: blob:; "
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

// The two language files share a hash, which may appear once only, and the stylesheet has none to
// add. Four assets therefore give two sources, in table order.
TEST(ConfigSecurityPolicy, PagePolicyAllowsEachStoredScriptOnceInScriptSrc) {
  auto base = serialize(base_policy(PolicyKind::production));
  auto header = page_policy(PolicyKind::production, kAssets);

  auto scripts = std::string("script-src 'self'");
  // The position just after 'self' in script-src. Inserting there builds the expected header from
  // the base policy, so the rest must be unchanged.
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
  // The assets do carry hashes here, yet the header must equal the base policy.
  EXPECT_EQ(page_policy(PolicyKind::development, kAssets),
            serialize(base_policy(PolicyKind::development)));
}

}  // namespace
}  // namespace vellacor::config
