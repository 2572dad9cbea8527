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
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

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
constexpr const char* kTaskId = "task-1";
constexpr const char* kSaveError =
    "Could not save attachment. Maximum 9 of each kind, 20 MB per file.";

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
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", info.st_mode & 0777);
    expect((info.st_mode & 0777) == 0600, entry.path().filename().string() + " has mode " + mode);
    ++count;
  }
  return count;
}

Json stored_entries(const fs::path& data) {
  const Json workspace = Json::parse(read_file(data / "workspace-v2.json"));
  const Json& task = workspace.at("accounts").at(kOwner).at("tasks").at(0);
  return task.value("attachments", Json::array());
}

std::string stored_content(const fs::path& data, const std::string& id) {
  auto path = vellacor::attachments::attachment_path(data, kOwner, kTaskId, id);
  expect(path.has_value(), "no path for " + id);
  auto loaded = vellacor::attachments::load_attachment(*path, kOwner, kTaskId, id);
  expect(loaded && *loaded, "no stored original for " + id);
  return std::string((*loaded)->content());
}

void check(const fs::path& data, const Json& report) {
  const std::string name = report.at("name");
  if (name == "error") fail("the page stopped: " + report.dump());
  const Json entries = stored_entries(data);
  if (name == "one-photo") {
    expect(attachment_files(data) == 1, "one photo did not write exactly one file");
    expect(entries.size() == 1 && entries[0]["kind"] == "photo", "stored: " + entries.dump());
    const std::string content = stored_content(data, entries[0]["id"]);
    expect(content.starts_with("\x89PNG"), "the photo's original is not the picked PNG");
  } else if (name == "tenth-photo") {
    expect(report["alert"] == kSaveError, "the tenth photo showed " + report["alert"].dump());
    expect(attachment_files(data) == 9, "a refused photo was stored");
    expect(entries.size() == 9, "stored entries: " + std::to_string(entries.size()));
  } else if (name == "microphone") {
    expect(report["tracks"] == 1, "the main window's page got no microphone: " + report.dump());
  } else if (name == "voice") {
    expect(attachment_files(data) == 10, "the memo did not write one more file");
    expect(entries.size() == 10, "stored entries: " + std::to_string(entries.size()));
    const Json& memo = entries[9];
    const std::string file_name = memo["fileName"];
    expect(memo["kind"] == "voice", "the memo's kind is " + memo["kind"].dump());
    expect(std::regex_match(file_name, std::regex("voice-[0-9]{13}\\.webm")), file_name);
    const std::string content = stored_content(data, memo["id"]);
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
      [harness](std::string_view path) { return serve(harness, path); });
  shell.use_mock_capture_devices();
  shell_ref = &shell;
  program.attach(shell);
  return shell.run();
}
