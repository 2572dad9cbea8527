// Desktop test of the maker's notice in the real window. A loopback server stands in for the
// maker's site, and the program's fetch bridge is given a scope of just its notice file, so
// the page reads the manifest through the native bridge exactly as it does in the program.
//   1. the notice shows as a banner, and dismissing it hides it and stores its id;
//   2. after a restart of the program on the same data folder the manifest is read again,
//      and the dismissed notice stays hidden.
// The page (tests/e2e/notices/harness.tsx) reports at the end of each start with a `notify`
// call. Each start is a process of its own, run by this program:
//   vellacor-e2e-notices HARNESS_FOLDER
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/program.hpp"
#include "config/identity.hpp"
#include "config/window_definition.hpp"
#include "platform/http_test_server.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kNoticeId = "e2e-notice";
constexpr const char* kNoticeText = "Scheduled maintenance <b>tonight</b>.";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::optional<vellacor::shell::ServedFile> serve(const fs::path& folder, std::string_view path,
                                                 const std::string& notice_url,
                                                 const std::string& phase) {
  std::string relative(path == "/" ? "/index.html" : path);
  if (relative.find("..") != std::string::npos) return std::nullopt;
  const fs::path file = folder / relative.substr(1);
  if (!fs::is_regular_file(file)) return std::nullopt;
  const std::string extension = file.extension();
  std::string content = read_file(file);
  if (extension == ".html") {
    replace_all(content, "__NOTICE_URL__", notice_url);
    replace_all(content, "__PHASE__", phase);
  }
  const char* type = extension == ".html"  ? "text/html; charset=utf-8"
                     : extension == ".js"  ? "text/javascript"
                     : extension == ".css" ? "text/css"
                                           : "application/octet-stream";
  return vellacor::shell::ServedFile{content, type, std::nullopt};
}

// The page's report at the end of a phase; an empty text when it passed.
std::string check(const std::string& phase, const Json& report) {
  const Json stored = Json::parse(report.value("stored", std::string("null")), nullptr, false);
  const bool stored_id = stored.is_array() && stored.size() == 1 && stored[0] == kNoticeId;
  if (report.value("name", "") == "error") return "the page stopped: " + report.dump();
  if (phase == "dismiss") {
    if (report.value("text", "") != kNoticeText) return "the banner showed " + report.dump();
    if (!stored_id) return "the dismissal was not stored: " + report.dump();
  } else {
    if (report.value("id", "") != kNoticeId) return "the manifest was not read: " + report.dump();
    if (report.value("banner", true)) return "the dismissed notice showed again";
    if (!stored_id) return "the dismissal was lost: " + report.dump();
  }
  return {};
}

// One start of the program with the harness page, until the page reports.
int run_phase(const fs::path& harness, const std::string& phase, const std::string& notice_url) {
  const std::vector<std::string> scope = {notice_url};
  vellacor::Program program({vellacor::config::main_window()}, {}, scope);
  auto callbacks = program.callbacks();
  vellacor::shell::GtkShell* shell_ref = nullptr;
  auto dispatch = callbacks.command;
  callbacks.command = [dispatch, &shell_ref, phase](vellacor::shell::Call call,
                                                    vellacor::shell::Responder respond) {
    if (call.command != "notify" || call.args.value("title", "") != "vellacor-e2e") {
      return dispatch(std::move(call), std::move(respond));
    }
    const Json report = Json::parse(call.args["body"].get<std::string>());
    const std::string failure = check(phase, report);
    respond(vellacor::shell::Payload{Json(nullptr)});
    if (failure.empty()) {
      std::printf("ok: %s\n", phase.c_str());
    } else {
      std::printf("FAIL (%s): %s\n", phase.c_str(), failure.c_str());
    }
    std::fflush(stdout);
    shell_ref->exit(failure.empty() ? 0 : 1);
    return true;
  };
  vellacor::shell::GtkShell shell(std::string(vellacor::config::kIdentifier) + ".e2e",
                                  std::move(callbacks),
                                  [harness, notice_url, phase](std::string_view path) {
                                    return serve(harness, path, notice_url, phase);
                                  });
  shell_ref = &shell;
  program.attach(shell);
  return shell.run();
}

int start_phase(const char* name, const fs::path& harness, const std::string& phase,
                const std::string& notice_url) {
  pid_t child = fork();
  if (child == 0) {
    execl("/proc/self/exe", name, harness.c_str(), phase.c_str(), notice_url.c_str(), nullptr);
    std::_Exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4) return run_phase(argv[1], argv[2], argv[3]);
  if (argc != 2) return 2;
  const fs::path harness = argv[1];
  char home[] = "/tmp/vellacor-notices-e2e-XXXXXX";
  if (!mkdtemp(home)) return 2;
  setenv("XDG_DATA_HOME", (fs::path(home) / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (fs::path(home) / "cache").c_str(), 1);

  vellacor::testing::HttpTestServer server;
  const Json manifest = {{"schemaVersion", 1},
                         {"notice",
                          {{"active", true},
                           {"id", kNoticeId},
                           {"level", "warning"},
                           {"platforms", {"linux", "macos"}},
                           {"text", {{"en", kNoticeText}, {"zh-TW", "今晚維護。"}}}}}};
  server.route("/downloads/notice.json", [&manifest](int socket, const auto&) {
    vellacor::testing::HttpTestServer::send_all(
        socket,
        vellacor::testing::HttpTestServer::response(
            200, "OK", "Content-Type: application/json; charset=utf-8\r\n", manifest.dump()));
  });
  const std::string notice_url = server.url("/downloads/notice.json");

  int status = start_phase(argv[0], harness, "dismiss", notice_url);
  if (status == 0) status = start_phase(argv[0], harness, "restart", notice_url);
  const auto requests = server.requests();
  if (status == 0 && requests.size() < 2) {
    std::printf("FAIL: the server saw %zu requests for the manifest\n", requests.size());
    status = 1;
  }
  for (const auto& request : requests) {
    if (request.head.find("no-cache") == std::string::npos) {
      std::printf("FAIL: a manifest request without Cache-Control: no-cache\n");
      status = 1;
    }
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
  std::printf(status == 0 ? "PASS\n" : "FAIL\n");
  return status;
}
