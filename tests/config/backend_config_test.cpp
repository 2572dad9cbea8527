/*
 * Checks how the backend's address is read from environment variables or a backend.json file, and
 * which addresses are accepted at all. Variables come from a map and the file from a temporary
 * folder, so the real environment plays no part. Complaints go to a string stream that the tests
 * inspect. A refused main address or a missing key leaves the configuration empty, and the page
 * then receives null.
 */
#include "config/backend_config.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "support/headless_program.hpp"

namespace vellacor::config {
namespace {

using Variables = std::map<std::string, std::string>;

// The lambda holds its own copy of the map, so it stays valid after this call returns. A name not
// in the map gives nothing, which differs from a variable set to an empty text.
Environment environment_of(Variables variables) {
  return [variables](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(ConfigBackendOrigin, AcceptsHttpsAndLoopbackHttpWithAPort) {
  struct Case {
    const char* text;
    const char* origin;  // nothing when refused
  };
  const Case cases[] = {
      {"https://project.backend.example", "https://project.backend.example"},
      {" HTTPS://Project.Backend.Example/ ", "https://project.backend.example"},
      {"https://api.example.cn:8443", "https://api.example.cn:8443"},
      {"http://127.0.0.1:54400", "http://127.0.0.1:54400"},
      {"http://localhost:54400/", "http://localhost:54400"},
      {"http://[::1]:54400", "http://[::1]:54400"},
      {"http://127.0.0.1", nullptr},
      {"http://backend.example:8080", nullptr},
      {"http://192.168.1.4:54400", nullptr},
      {"https://project.backend.example/rest/v1", nullptr},
      {"https://project.backend.example?x=1", nullptr},
      {"https://user:pw@project.backend.example", nullptr},
      {"ftp://project.backend.example", nullptr},
      {"project.backend.example", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto origin = backend_origin(c.text);
    if (c.origin) {
      ASSERT_TRUE(origin) << c.text;
      EXPECT_EQ(*origin, c.origin);
    } else {
      // On a failure the message shows what the refused text was turned into.
      EXPECT_FALSE(origin) << c.text << " → " << origin.value_or("");
    }
  }
}

class ConfigBackendRead : public ::testing::Test {
 protected:
  BackendConfig read(Variables variables) {
    // Emptied before each read, so a test that reads several times sees only the complaints of the
    // last one.
    errors.str("");
    return read_backend_config(environment_of(std::move(variables)), folder.root(), errors);
  }
  void write_file(const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next read.
    std::ofstream(folder.root() / "backend.json") << text;
  }
  vellacor::testing::TempDataHome folder;
  std::ostringstream errors;
};

// All three values are set in the environment and win over the file. The mainland list is split at
// the comma and each entry is cleaned like a single address; the page gets it joined again without
// spaces.
TEST_F(ConfigBackendRead, TheEnvironmentComesBeforeTheFile) {
  write_file(R"({"url":"https://file.example","anonKey":"file-key"})");
  auto config = read({{"VELLACOR_BACKEND_URL", "http://127.0.0.1:54400"},
                      {"VELLACOR_BACKEND_ANON_KEY", "env-key"},
                      {"VELLACOR_BACKEND_CHINA_URL", "https://cn1.example, https://cn2.example/"}});
  EXPECT_EQ(config.url, "http://127.0.0.1:54400");
  EXPECT_EQ(config.anon_key, "env-key");
  EXPECT_EQ(config.china_urls,
            (std::vector<std::string>{"https://cn1.example", "https://cn2.example"}));
  EXPECT_EQ(config.page_value(),
            nlohmann::json({{"url", "http://127.0.0.1:54400"},
                            {"anonKey", "env-key"},
                            {"chinaUrl", "https://cn1.example,https://cn2.example"}}));
  EXPECT_EQ(errors.str(), "");
}

TEST_F(ConfigBackendRead, TheFileServesWhenTheEnvironmentNamesNoBackend) {
  write_file(
      R"({"url":"https://file.example","anonKey":"file-key","chinaUrl":"https://file.example"})");
  // A variable that is set but empty counts as not given, so the file is used. Its two addresses
  // are the same, and origins lists that one once.
  auto config = read({{"VELLACOR_BACKEND_URL", ""}});
  EXPECT_EQ(config.url, "https://file.example");
  EXPECT_EQ(config.origins(), std::vector<std::string>{"https://file.example"});
}

TEST_F(ConfigBackendRead, NothingConfiguredIsNoBackendAndNoComplaint) {
  auto config = read({});
  EXPECT_TRUE(config.url.empty());
  EXPECT_EQ(config.page_value(), nullptr);
  EXPECT_EQ(errors.str(), "");
}

TEST_F(ConfigBackendRead, RefusedValuesLeaveNoBackendWithALineOnStandardError) {
  // In turn: plain http to a host that is not loopback, an address with a path, and a good address
  // without a key.
  const Variables refused[] = {
      {{"VELLACOR_BACKEND_URL", "http://backend.example"}, {"VELLACOR_BACKEND_ANON_KEY", "k"}},
      {{"VELLACOR_BACKEND_URL", "https://backend.example/path"},
       {"VELLACOR_BACKEND_ANON_KEY", "k"}},
      {{"VELLACOR_BACKEND_URL", "https://backend.example"}},
  };
  for (const auto& variables : refused) {
    auto config = read(variables);
    EXPECT_TRUE(config.url.empty()) << variables.begin()->second;
    EXPECT_EQ(config.page_value(), nullptr);
    EXPECT_NE(errors.str().find("no backend is configured"), std::string::npos);
  }
  // With no variables the broken file is reached, and the complaint has to name it.
  write_file("not json");
  EXPECT_TRUE(read({}).url.empty());
  EXPECT_NE(errors.str().find("backend.json"), std::string::npos);
}

// One bad entry costs only itself: the main address and the other mainland entry stay, and the
// complaint quotes the refused text.
TEST_F(ConfigBackendRead, ARefusedMainlandOriginIsLeftOutOfTheList) {
  auto config = read({{"VELLACOR_BACKEND_URL", "https://backend.example"},
                      {"VELLACOR_BACKEND_ANON_KEY", "k"},
                      {"VELLACOR_BACKEND_CHINA_URL", "http://cn.example,https://cn2.example"}});
  EXPECT_EQ(config.url, "https://backend.example");
  EXPECT_EQ(config.china_urls, std::vector<std::string>{"https://cn2.example"});
  EXPECT_NE(errors.str().find("http://cn.example"), std::string::npos);
}

}  // namespace
}  // namespace vellacor::config
