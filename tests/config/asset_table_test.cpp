/*
 * Checks the table of compressed page files: content types, lookup by path, unpacking, and the
 * script hashes that the page policy needs. The first group works on hand-made input. The second
 * compares a table generated at build time with the fixture folder it came from, reading the files
 * again from disk, so the folder must be present when the tests run. Lookups hand back pointers
 * into the table, with null for an unknown path, which is why the tests assert on the pointer
 * before using it.
 */
#include "config/asset_table.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "config/security_policy.hpp"
#include "config/window_definition.hpp"

namespace vellacor::config {
namespace {

// Two rows pin the edges. An upper-case .ICO still gives the icon type, and the dot in the folder
// name assets.v2 is not taken for the start of an extension, so LICENSE gets the fallback type.
TEST(ConfigAssetTable, ContentTypeFollowsTheExtension) {
  const std::array<std::pair<std::string_view, std::string_view>, 11> cases{{
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-a1.js", "text/javascript; charset=utf-8"},
      {"/assets/worker.mjs", "text/javascript; charset=utf-8"},
      {"/assets/index-b2.css", "text/css; charset=utf-8"},
      {"/assets/data.json", "application/json; charset=utf-8"},
      {"/assets/mascot-happy.png", "image/png"},
      {"/assets/logo.svg", "image/svg+xml; charset=utf-8"},
      {"/assets/font.woff2", "font/woff2"},
      {"/favicon.ICO", "image/x-icon"},
      {"/assets/archive.tar", "application/octet-stream"},
      {"/assets.v2/LICENSE", "application/octet-stream"},
  }};
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type(path), type) << path;
}

TEST(ConfigAssetTable, DamagedBodiesAreReportedNotReturned) {
  // Four 0xff bytes do not form a valid compressed stream, so unpacking must give an error that
  // names the asset's key.
  const std::array<unsigned char, 4> garbage{0xff, 0xff, 0xff, 0xff};
  auto result = decompress(Asset{"/assets/broken.js", garbage, 10, ""});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "The stored asset /assets/broken.js is damaged.");
}

}  // namespace
}  // namespace vellacor::config

// The table generated from tests/config/fixtures/dist by fixture_assets.cmake.
#include "fixture_assets.hpp"

namespace vellacor::config {
namespace {

// Built from this source file's path as the compiler was given it. If that path is relative, the
// tests depend on the working directory.
const std::filesystem::path kDist = std::filesystem::path(__FILE__).parent_path() / "fixtures/dist";

// Binary mode and stream-buffer iterators keep every byte, white space included. A file that
// cannot be opened yields an empty string, which then shows up as a mismatch in the comparison.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Works out the expected hash independently of the table, in the quoted form a policy header uses.
// A digest of 32 bytes becomes 4 * ((32 + 2) / 3) = 44 base64 characters, and the extra byte holds
// the terminating zero that EVP_EncodeBlock writes.
std::string script_hash(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char base64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64)) + "'";
}

// Comparing whole sets catches both a built file left out of the table and a key with no file
// behind it. Generic paths use forward slashes on every platform, as the keys do.
TEST(ConfigFixtureAssets, HoldsEveryBuiltFileUnderItsAbsolutePath) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kDist)) {
    if (entry.is_regular_file()) {
      files.insert("/" + entry.path().lexically_relative(kDist).generic_string());
    }
  }
  std::set<std::string> keys;
  for (const auto& asset : fixture_assets()) keys.emplace(asset.key);
  EXPECT_EQ(keys, files);
}

// Only the empty path and "/" are mapped to the window's page. Everything else must match a key
// exactly: no case folding, no added leading slash, no dropped trailing slash. An empty key in a
// row means that nothing may be found.
TEST(ConfigFixtureAssets, FindsAssetsByExactPath) {
  const auto page = main_window().page;
  const std::array<std::pair<std::string_view, std::string_view>, 11> cases{{
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/widget.html", "/widget.html"},
      {"/assets/index-B7kQ2.js", "/assets/index-B7kQ2.js"},
      {"/assets/en-US-Q5vL0.js", "/assets/en-US-Q5vL0.js"},
      {"/missing.html", ""},
      {"/assets/", ""},
      {"index.html", ""},
      {"/INDEX.html", ""},
      {"/index.html/", ""},
  }};
  for (const auto& [path, key] : cases) {
    const auto* asset = find_asset(fixture_assets(), path, page);
    if (key.empty()) {
      EXPECT_EQ(asset, nullptr) << path;
    } else {
      ASSERT_NE(asset, nullptr) << path;
      EXPECT_EQ(asset->key, key) << path;
    }
  }
}

// The page argument decides what the root serves. It comes without a slash, while the key found
// has one.
TEST(ConfigFixtureAssets, RootServesTheWindowsPage) {
  const auto* asset = find_asset(fixture_assets(), "/", "widget.html");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->key, "/widget.html");
}

TEST(ConfigFixtureAssets, DecompressesToTheBuiltBytes) {
  for (const auto& asset : fixture_assets()) {
    auto bytes = decompress(asset);
    ASSERT_TRUE(bytes) << bytes.error();
    // The leading slash must go first: joining a folder with an absolute path would discard the
    // folder.
    EXPECT_EQ(*bytes, read_file(kDist / std::string(asset.key.substr(1)))) << asset.key;
  }
}

TEST(ConfigFixtureAssets, IdenticalFilesShareOneBody) {
  const auto& page = main_window().page;
  const auto* en = find_asset(fixture_assets(), "/assets/en-Q5vL0.js", page);
  const auto* en_us = find_asset(fixture_assets(), "/assets/en-US-Q5vL0.js", page);
  ASSERT_NE(en, nullptr);
  ASSERT_NE(en_us, nullptr);
  // Compares addresses, not contents: both keys must point at the same stored bytes.
  EXPECT_EQ(en->body.data(), en_us->body.data());
  EXPECT_EQ(en->script_hash, en_us->script_hash);

  std::set<const unsigned char*> bodies;
  for (const auto& asset : fixture_assets()) bodies.insert(asset.body.data());
  // One less than the number of keys, because the fixtures hold exactly one pair of identical
  // files. Adding another duplicate to the fixture folder changes this number.
  EXPECT_EQ(bodies.size(), fixture_assets().size() - 1);
}

// A browser hashes the script text it is about to run, so the hash must cover the unpacked bytes.
// Files other than .js carry none.
TEST(ConfigFixtureAssets, ScriptsCarryTheHashOfTheirUncompressedBytes) {
  for (const auto& asset : fixture_assets()) {
    if (asset.key.ends_with(".js")) {
      EXPECT_EQ(asset.script_hash, script_hash(read_file(kDist / asset.key.substr(1))))
          << asset.key;
    } else {
      EXPECT_TRUE(asset.script_hash.empty()) << asset.key;
    }
  }
}

// The stored size has to match exactly, and the body has to be complete. Each variant is a copy
// with one change, so the shared table stays as it was for the other tests.
TEST(ConfigFixtureAssets, AlteredBodyIsReportedAsDamaged) {
  const auto* index = find_asset(fixture_assets(), "/index.html", "index.html");
  ASSERT_NE(index, nullptr);
  auto truncated = *index;
  truncated.body = truncated.body.first(truncated.body.size() - 1);
  EXPECT_FALSE(decompress(truncated));
  auto longer = *index;
  longer.size += 1;
  EXPECT_FALSE(decompress(longer));
  auto shorter = *index;
  shorter.size -= 1;
  EXPECT_FALSE(decompress(shorter));
}

TEST(ConfigFixtureAssets, PagePolicyAllowsEveryStoredScript) {
  auto header = page_policy(PolicyKind::production, fixture_assets());
  // Cuts out the script-src directive up to its semicolon, so a hash placed in another directive
  // would not satisfy the check.
  auto script_src = header.substr(header.find("script-src"));
  script_src = script_src.substr(0, script_src.find(';'));
  for (const auto& asset : fixture_assets()) {
    if (!asset.script_hash.empty()) {
      EXPECT_NE(script_src.find(asset.script_hash), std::string::npos) << asset.key;
    }
  }
}

}  // namespace
}  // namespace vellacor::config
