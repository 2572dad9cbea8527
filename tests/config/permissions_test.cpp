/*
 * Checks the two gates on what a page may do: which operations a window may call, and which
 * addresses its fetches may reach. The first is tried both with chosen cases and against the
 * program's own tables of commands and window operations, so a command added there without a
 * matching grant fails here. The second turns backend origins into patterns and checks whole
 * addresses against them. Both give an error text on refusal, and the tests pin its wording.
 */
#include "config/permissions.hpp"

#include <gtest/gtest.h>

#include "app/commands.hpp"
#include "config/url_scope.hpp"
#include "desktop/window_operations.hpp"
#include "platform/fetch_bridge.hpp"

namespace vellacor::config {
namespace {

// Keeps only the yes or no of permit, for tests that do not look at the refusal text.
bool allowed(std::string_view window, std::string_view operation, bool own_page = true) {
  return permit(window, own_page, operation).has_value();
}

// Names are matched exactly, so Notify is not notify, and an unknown or empty window name has no
// rights at all. A page that is not the program's own is refused even what its window may
// otherwise call.
TEST(PermissionAcl, EachWindowGetsItsSet) {
  struct Case {
    const char* window;
    const char* operation;
    bool own_page;
    bool allowed;
  };
  const Case cases[] = {
      {"widget", "read_workspace", true, false},
      {"widget", "read_desktop_widget", true, true},
      {"widget", "desktop_widget_action", true, true},
      {"main", "desktop_widget_action", true, false},
      {"main", "read_desktop_widget", true, false},
      {"main", "read_own_ai_key", true, true},
      {"main", "write_own_ai_key", true, true},
      {"main", "event_listen", true, true},
      {"widget", "event_listen", true, true},
      {"widget", "event_unlisten", true, true},
      {"main", "event_emit", true, false},
      {"widget", "event_emit", true, false},
      {"widget", "window_set_size", true, true},
      {"widget", "window_start_dragging", true, true},
      {"widget", "window_close", true, false},
      {"widget", "fetch_open", true, false},
      {"main", "fetch_open", true, true},
      {"main", "window_show", true, false},
      {"main", "Notify", true, false},
      {"main", "read_workspace", false, false},  // a page that is not the program's own
      {"other", "read_workspace", true, false},
      {"", "read_workspace", true, false},
  };
  for (const auto& c : cases) {
    auto answer = permit(c.window, c.own_page, c.operation);
    EXPECT_EQ(answer.has_value(), c.allowed) << c.window << " " << c.operation;
    if (!c.allowed) {
      // The same wording is expected for each kind of refusal, so the caller does not learn
      // whether the window, the page or the operation was at fault.
      EXPECT_EQ(answer.error(), "Command " + std::string(c.operation) + " not allowed by ACL");
    }
  }
}

// The main window may call every program command but the widget window's two, and every
// window, event and fetch operation the shell offers.
TEST(PermissionAcl, MainWindowReachesEverythingButTheWidgetsCommands) {
  for (const auto& command : command_table()) {
    bool widget_only =
        command.name == "desktop_widget_action" || command.name == "read_desktop_widget";
    // The two checks together mean that each command belongs to exactly one of the two windows.
    EXPECT_EQ(allowed("main", command.name), !widget_only) << command.name;
    EXPECT_EQ(allowed("widget", command.name), widget_only) << command.name;
  }
  for (const auto& operation : desktop::window_operations()) {
    EXPECT_TRUE(allowed("main", operation.name)) << operation.name;
  }
  // These names are listed by hand, so the bridge is asked first whether it knows them. A renamed
  // operation would then fail here.
  for (const char* operation :
       {"fetch_open", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"}) {
    EXPECT_TRUE(platform::FetchBridge::handles(operation));
    EXPECT_TRUE(allowed("main", operation)) << operation;
  }
  // Stays zero if no set has this id, and the count below then fails.
  std::size_t granted = 0;
  for (const auto& set : permission_sets()) {
    if (set.id == "companion") granted = set.grants.size();
  }
  // The loops above show that nothing is missing; this total shows that nothing is extra. It is
  // every command less the widget's two, plus the window operations, plus the five fetch
  // operations.
  EXPECT_EQ(granted, command_table().size() - 2 + desktop::window_operations().size() + 5);
}

// An origin opens all paths below it, but scheme, host and port must agree: port 54401 or no port
// does not match 54400. The site files are open one by one, with or without a query. Host case and
// an explicit :443 on https make no difference, while user details in an address refuse it.
TEST(PermissionFetchScope, AdmitsTheConfiguredBackendAndThreeSiteFiles) {
  const std::string origins[] = {"https://project.backend.example", "https://api.example.cn",
                                 "http://127.0.0.1:54400"};
  auto patterns = fetch_scope(origins);
  UrlScope scope(patterns);
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://project.backend.example/rest/v1/tasks?select=*", true},
      {"https://api.example.cn/", true},
      {"https://api.example.cn/functions/v1/ai?x=1#y", true},
      {"http://127.0.0.1:54400/auth/v1/token", true},
      {"http://127.0.0.1:54401/auth/v1/token", false},
      {"http://127.0.0.1/auth/v1/token", false},
      {"https://vellacor.supabase.co/rest/v1/tasks", false},
      {"https://api.vellacor.app/", false},
      {"https://vellacor.app/downloads/notice.json", true},
      {"https://vellacor.app/downloads/notice.json?t=1700000000", true},
      {"https://vellacor.app/downloads/macos-version.json", true},
      {"https://vellacor.app/downloads/windows-version.json", true},
      {"https://vellacor.app:443/downloads/notice.json", true},
      {"https://VELLACOR.app/downloads/notice.json", true},
      {"https://vellacor.app/downloads/other.json", false},
      {"https://vellacor.app/downloads/notice.json/more", false},
      {"https://vellacor.app/", false},
      {"http://project.backend.example/rest/v1/tasks", false},
      {"https://project.backend.example:8443/rest/v1/tasks", false},
      {"https://user:pw@project.backend.example/rest/v1/tasks", false},
      {"https://evil.project.backend.example.example/", false},
      {"https://api.deepseek.com/chat/completions", false},
      {"not a url", false},
  };
  for (const auto& c : cases) {
    auto answer = scope.check(c.url);
    EXPECT_EQ(answer.has_value(), c.allowed) << c.url;
    if (!c.allowed) {
      // The refusal quotes the address exactly as it was passed in.
      EXPECT_EQ(answer.error(), std::string("url not allowed on the configured scope: ") + c.url);
    }
  }
}

TEST(PermissionFetchScope, PatternsWithPortsAndWildcards) {
  const std::string patterns[] = {"http://127.0.0.1:8123/*", "https://*.example.org/files/*.json"};
  UrlScope scope(patterns);
  EXPECT_TRUE(scope.check("http://127.0.0.1:8123/a/b?c"));
  EXPECT_FALSE(scope.check("http://127.0.0.1/a"));
  EXPECT_FALSE(scope.check("http://127.0.0.1:8124/a"));
  EXPECT_TRUE(scope.check("https://cdn.example.org/files/a.json"));
  EXPECT_TRUE(scope.check("https://cdn.example.org/files/x/a.json"));
  EXPECT_FALSE(scope.check("https://cdn.example.org/files/a.txt"));
  EXPECT_FALSE(scope.check("https://example.org/files/a.json"));
}

}  // namespace
}  // namespace vellacor::config
