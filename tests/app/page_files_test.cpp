/*
 * Asks the page file lookup for paths of the embedded assets and checks content type, policy and
 * bytes, with the script hashes tying each page script to the page's policy.
 */
#include "app/page_files.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "embedded_assets.hpp"

namespace vellacor {
namespace {

// Built on first use and shared by the tests, which only read it.
const Configuration& configuration() {
  static const Configuration built = build_configuration(config::embedded_assets());
  return built;
}

TEST(AppPageFiles, ServesPagesWithTheProductionPolicy) {
  auto files = page_files(configuration());
  for (const char* path : {"/", "/index.html"}) {
    auto page = files(path);
    ASSERT_TRUE(page) << path;
    EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
    ASSERT_TRUE(page->policy);
    EXPECT_EQ(*page->policy, configuration().page_policy);
    EXPECT_NE(page->bytes.find("<div id=\"root\"></div>"), std::string::npos);
  }
}

TEST(AppPageFiles, UnknownPathsAreNotFound) {
  // Paths match exactly: the leading slash, letter case and a trailing slash all count.
  auto files = page_files(configuration());
  for (const char* path :
       {"/missing.html", "/assets/", "/index.html/", "index.html", "/INDEX.HTML"}) {
    EXPECT_FALSE(files(path)) << path;
  }
}

// Every script the page loads must be allowed by hash, and a script is served without a
// policy of its own.
TEST(AppPageFiles, EveryScriptOfThePageIsAllowedByItsHash) {
  auto files = page_files(configuration());
  auto page = files("/index.html");
  ASSERT_TRUE(page);
  std::regex script_source(R"re(<script[^>]*src="([^"]+)")re");
  int scripts = 0;
  // The matches point into `page->bytes`, so `page` must stay alive and unchanged during the loop.
  // The first capture group is the path in `src`.
  for (std::sregex_iterator it(page->bytes.begin(), page->bytes.end(), script_source), end;
       it != end; ++it) {
    std::string path = (*it)[1];
    const auto* asset = config::find_asset(configuration().assets, path, "index.html");
    ASSERT_NE(asset, nullptr) << path;
    ASSERT_FALSE(asset->script_hash.empty()) << path;
    EXPECT_NE(page->policy->find(std::string(asset->script_hash)), std::string::npos) << path;
    auto script = files(path);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->content_type, "text/javascript; charset=utf-8");
    EXPECT_FALSE(script->policy);
    ++scripts;
  }
  // Without this, a page in which the pattern finds no script would pass with nothing checked.
  EXPECT_GE(scripts, 1);
}

}  // namespace
}  // namespace vellacor
