// Desktop test of a diary photo added while signed out, in the real window on a data folder
// of its own (tests/e2e/diary_photo_e2e.sh starts this program twice on one folder):
//   1. the first start adds a photo: one file under attachments-v1, readable by the user
//      only, holding the picked PNG, and a diary photo whose local address names it;
//   2. the second start reads the stored workspace and draws the photo from that file.
// The page (tests/e2e/diary/harness.tsx) reports with a `notify` call.
//   vellacor-e2e-diary HARNESS_FOLDER HOME_FOLDER
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/program.hpp"
#include "attachments/attachment_file.hpp"
#include "config/identity.hpp"
#include "config/window_definition.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "storage/app_directory.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kOwner = "guest";
constexpr const char* kFolder = "diary-photos";
constexpr const char* kDay = "2026-03-12";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  std::fflush(stdout);
  std::_Exit(1);
}

void expect(bool condition, const std::string& what) {
  if (!condition) fail(what);
}

// The stored files of the folder, each checked to be readable by the user only.
int attachment_files(const fs::path& data) {
  int count = 0;
  const fs::path folder = data / "attachments-v1";
  if (!fs::exists(folder)) return 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".bin") continue;
    struct stat info {};
    expect(stat(entry.path().c_str(), &info) == 0, "stat " + entry.path().string());
    expect((info.st_mode & 0777) == 0600, entry.path().filename().string() + " is not 0600");
    ++count;
  }
  return count;
}

void check(const fs::path& data, const Json& report) {
  const std::string name = report.at("name");
  if (name != "added" && name != "restarted") fail("the page stopped: " + report.dump());
  const Json workspace = Json::parse(read_file(data / "workspace-v2.json"));
  const Json photos = workspace.at("accounts")
                          .at(kOwner)
                          .at("diaryJournal")
                          .at("entries")
                          .at(kDay)
                          .value("photos", Json::array());
  expect(photos.size() == 1, "stored photos: " + photos.dump());
  const std::string id = photos[0].at("id");
  expect(photos[0].value("localUri", "") == std::string("desktop/guest/diary-photos/") + id,
         "the photo's local address: " + photos[0].dump());
  expect(!photos[0].contains("remoteUri"), "a signed-out photo has a remote address");
  expect(attachment_files(data) == 1, "the photo is not exactly one file under attachments-v1");
  auto path = vellacor::attachments::attachment_path(data, kOwner, kFolder, id);
  expect(path.has_value(), "no path for " + id);
  auto loaded = vellacor::attachments::load_attachment(*path, kOwner, kFolder, id);
  expect(loaded && *loaded, "no stored original for " + id);
  expect(std::string((*loaded)->content()).starts_with("\x89PNG"), "the file is not the PNG");
  expect(report.value("width", 0) == 1, "the photo was not drawn: " + report.dump());
  std::printf("ok: %s\n", name.c_str());
  std::fflush(stdout);
}

std::optional<vellacor::shell::ServedFile> serve(const fs::path& folder, std::string_view path) {
  std::string relative(path == "/" ? "/index.html" : path);
  if (relative.find("..") != std::string::npos) return std::nullopt;
  const fs::path file = folder / relative.substr(1);
  if (!fs::is_regular_file(file)) return std::nullopt;
  const std::string extension = file.extension();
  const char* type = extension == ".html"  ? "text/html; charset=utf-8"
                     : extension == ".js"  ? "text/javascript"
                     : extension == ".css" ? "text/css"
                                           : "application/octet-stream";
  return vellacor::shell::ServedFile{read_file(file), type, std::nullopt};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const fs::path harness = argv[1];
  const fs::path home = argv[2];
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  const fs::path data = *vellacor::storage::app_directory();

  vellacor::Program program({vellacor::config::main_window()});
  auto callbacks = program.callbacks();
  vellacor::shell::GtkShell* shell_ref = nullptr;
  auto dispatch = callbacks.command;
  callbacks.command = [dispatch, &shell_ref, data](vellacor::shell::Call call,
                                                   vellacor::shell::Responder respond) {
    if (call.command != "notify" || call.args.value("title", "") != "vellacor-e2e") {
      return dispatch(std::move(call), std::move(respond));
    }
    check(data, Json::parse(call.args["body"].get<std::string>()));
    respond(vellacor::shell::Payload{Json(nullptr)});
    std::printf("PASS\n");
    std::fflush(stdout);
    shell_ref->exit(0);
    return true;
  };
  vellacor::shell::GtkShell shell(
      std::string(vellacor::config::kIdentifier) + ".e2e", std::move(callbacks),
      [harness](std::string_view path) { return serve(harness, path); });
  shell_ref = &shell;
  program.attach(shell);
  return shell.run();
}
