// Desktop test of a diary photo added while signed out, in the real window on a data folder
// of its own (tests/e2e/diary_photo_e2e.sh starts this program twice on one folder):
//   1. the first start adds a photo: one file under attachments-v1, readable by the user
//      only, holding the picked PNG, and a diary photo whose local address names it;
//   2. the second start reads the stored workspace and draws the photo from that file.
// The page (tests/e2e/diary/harness.tsx) reports with a `notify` call.
//   vellacor-e2e-diary HARNESS_FOLDER HOME_FOLDER
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/program.hpp"
#include "config/identity.hpp"
#include "config/window_definition.hpp"
#include "harness_program.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "storage/app_directory.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace vellacor::e2e;

constexpr const char* kOwner = "guest";
constexpr const char* kFolder = "diary-photos";
constexpr const char* kDay = "2026-03-12";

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
  expect(private_attachment_files(data) == 1,
         "the photo is not exactly one file under attachments-v1");
  expect(stored_original(data, kOwner, kFolder, id).starts_with("\x89PNG"),
         "the file is not the PNG");
  expect(report.value("width", 0) == 1, "the photo was not drawn: " + report.dump());
  std::printf("ok: %s\n", name.c_str());
  std::fflush(stdout);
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
      [harness](std::string_view path) { return vellacor::e2e::serve_page_file(harness, path); });
  shell_ref = &shell;
  program.attach(shell);
  return shell.run();
}
