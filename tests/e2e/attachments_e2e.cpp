// Desktop test of the editor's attachment section in the real window, on WebKit's mock
// capture devices and a data folder of its own:
//   1. adding a photo writes one file under attachments-v1, readable by the user only, and
//      one entry in the stored task;
//   2. a tenth photo is refused with the section's save error;
//   3. the page gets the mock microphone; where WebKit can record, a voice memo adds a
//      "voice-<ms>.webm" entry whose original is a non-empty file of the recorder's type
//      (WebM, or MP4 where GStreamer records that) that WebKit can load as audio.
// The page (tests/e2e/attachments/harness.tsx) stops at each checkpoint with a `notify`
// call, which this program takes to check the folder before the page goes on.
//   vellacor-e2e-attachments HARNESS_FOLDER
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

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
constexpr const char* kTaskId = "task-1";
constexpr const char* kSaveError =
    "Could not save attachment. Maximum 9 of each kind, 20 MB per file.";

Json stored_entries(const fs::path& data) {
  const Json workspace = Json::parse(read_file(data / "workspace-v2.json"));
  const Json& task = workspace.at("accounts").at(kOwner).at("tasks").at(0);
  return task.value("attachments", Json::array());
}

void check(const fs::path& data, const Json& report) {
  const std::string name = report.at("name");
  if (name == "error") fail("the page stopped: " + report.dump());
  const Json entries = stored_entries(data);
  if (name == "one-photo") {
    expect(private_attachment_files(data) == 1, "one photo did not write exactly one file");
    expect(entries.size() == 1 && entries[0]["kind"] == "photo", "stored: " + entries.dump());
    const std::string content =
        stored_original(data, kOwner, kTaskId, entries[0]["id"].get<std::string>());
    expect(content.starts_with("\x89PNG"), "the photo's original is not the picked PNG");
  } else if (name == "tenth-photo") {
    expect(report["alert"] == kSaveError, "the tenth photo showed " + report["alert"].dump());
    expect(private_attachment_files(data) == 9, "a refused photo was stored");
    expect(entries.size() == 9, "stored entries: " + std::to_string(entries.size()));
  } else if (name == "microphone") {
    expect(report["tracks"] == 1, "the main window's page got no microphone: " + report.dump());
  } else if (name == "voice") {
    expect(private_attachment_files(data) == 10, "the memo did not write one more file");
    expect(entries.size() == 10, "stored entries: " + std::to_string(entries.size()));
    const Json& memo = entries[9];
    const std::string file_name = memo["fileName"];
    expect(memo["kind"] == "voice", "the memo's kind is " + memo["kind"].dump());
    expect(std::regex_match(file_name, std::regex("voice-[0-9]{13}\\.webm")), file_name);
    const std::string content =
        stored_original(data, kOwner, kTaskId, memo["id"].get<std::string>());
    const std::string type = memo["mimeType"];
    const bool webm = type == "audio/webm" && content.starts_with("\x1a\x45\xdf\xa3");
    const bool mp4 = type == "audio/mp4" && content.size() > 8 && content.substr(4, 4) == "ftyp";
    expect(webm || mp4, "the memo's bytes are not of its type (" + std::to_string(content.size()) +
                            " bytes, type " + type + ")");
    expect(report["playable"] == true, "WebKit could not load the memo as audio");
    std::printf("voice memo %s: %s, %zu bytes\n", file_name.c_str(),
                memo["mimeType"].get<std::string>().c_str(), content.size());
  } else {
    fail("unknown checkpoint " + name);
  }
  std::printf("ok: %s\n", name.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path harness = argv[1];
  char home[] = "/tmp/vellacor-attachments-e2e-XXXXXX";
  if (!mkdtemp(home)) return 2;
  setenv("XDG_DATA_HOME", (fs::path(home) / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (fs::path(home) / "cache").c_str(), 1);
  const fs::path data = *vellacor::storage::app_directory();

  vellacor::Program program({vellacor::config::main_window()});
  auto callbacks = program.callbacks();
  vellacor::shell::GtkShell* shell_ref = nullptr;
  auto dispatch = callbacks.command;
  const fs::path scratch = home;
  callbacks.command = [dispatch, &shell_ref, data, scratch](vellacor::shell::Call call,
                                                            vellacor::shell::Responder respond) {
    if (call.command != "notify" || call.args.value("title", "") != "vellacor-e2e") {
      return dispatch(std::move(call), std::move(respond));
    }
    const Json report = Json::parse(call.args["body"].get<std::string>());
    check(data, report);
    respond(vellacor::shell::Payload{Json(nullptr)});
    // WebKit's MediaRecorder needs GStreamer encoders that some systems lack (Debian 12's
    // WebKitGTK answers "unsupported on this platform"); the memo is then not recorded.
    const bool finished = report["name"] == "voice" ||
                          (report["name"] == "microphone" && report["recorderSupported"] == false);
    if (finished) {
      if (report["name"] == "microphone") {
        std::printf("SKIP voice memo: WebKit's MediaRecorder is unsupported on this system\n");
      }
      std::error_code ignored;
      fs::remove_all(scratch / "data", ignored);
      std::printf("PASS\n");
      std::fflush(stdout);
      shell_ref->exit(0);
    }
    return true;
  };
  vellacor::shell::GtkShell shell(
      std::string(vellacor::config::kIdentifier) + ".e2e", std::move(callbacks),
      [harness](std::string_view path) { return vellacor::e2e::serve_page_file(harness, path); });
  shell.use_mock_capture_devices();
  shell_ref = &shell;
  program.attach(shell);
  return shell.run();
}
