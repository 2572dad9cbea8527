// vellacor-cmd: runs one command of the program through its real dispatcher on the headless
// shell and prints the answer.
//
//   vellacor-cmd <command> '<json arguments>' [bytes-file]
//
// The arguments may also be read from a file (`@path`) or from standard input (`-`). A
// command that carries bytes takes them from `bytes-file`; bytes in an answer go to standard
// output as they are. Exit status 0 prints the JSON answer, 1 prints the rejection sentence.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/json_text.hpp"
#include "app/program.hpp"
#include "config/window_definition.hpp"
#include "platform/desktop_notifications.hpp"
#include "shell/headless/headless_shell.hpp"
#include "storage/json_encoder.hpp"

namespace {

std::optional<std::string> read_all(std::istream& stream) {
  std::ostringstream text;
  text << stream.rdbuf();
  if (stream.bad()) return std::nullopt;
  return text.str();
}

std::optional<std::string> read_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return read_all(file);
}

std::optional<std::string> argument_text(std::string_view source) {
  if (source == "-") return read_all(std::cin);
  if (source.starts_with("@")) return read_file(std::string(source.substr(1)).c_str());
  return std::string(source);
}

int usage() {
  std::fprintf(stderr,
               "usage: vellacor-cmd <command> ['<json arguments>' | @file | -] [bytes-file]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) return usage();
  std::string command = argv[1];
  auto text = argument_text(argc >= 3 ? argv[2] : "{}");
  if (!text) {
    std::fprintf(stderr, "vellacor-cmd: the arguments could not be read\n");
    return 2;
  }
  std::vector<std::vector<std::string>> repeated;
  auto args = vellacor::parse_json_text(*text, &repeated);
  if (!args) {
    std::fprintf(stderr, "vellacor-cmd: the arguments are not JSON: %s\n", args.error().c_str());
    return 2;
  }
  std::optional<vellacor::shell::Bytes> body;
  if (argc == 4) {
    auto bytes = read_file(argv[3]);
    if (!bytes) {
      std::fprintf(stderr, "vellacor-cmd: %s could not be read\n", argv[3]);
      return 2;
    }
    body = vellacor::shell::Bytes(bytes->begin(), bytes->end());
  }

  vellacor::Program program({vellacor::config::main_window()});
  vellacor::shell::HeadlessShell shell(program.callbacks());
  // Only the windowing is stood in for: notifications reach the desktop for real.
  shell.set_notifier(vellacor::platform::show_desktop_notification);
  program.attach(shell);
  if (auto ready = program.setup_for_tool(); !ready) {
    std::fprintf(stderr, "vellacor-cmd: %s\n", ready.error().c_str());
    return 2;
  }

  vellacor::shell::Call call{command, std::move(*args), std::move(body), "main"};
  call.repeated_members = std::move(repeated);
  auto answer = shell.invoke(std::move(call));
  if (!answer) {
    std::cout << answer.error() << "\n";
    return 1;
  }
  if (auto* bytes = std::get_if<vellacor::shell::Bytes>(&*answer)) {
    std::cout.write(reinterpret_cast<const char*>(bytes->data()),
                    static_cast<std::streamsize>(bytes->size()));
  } else {
    std::cout << vellacor::storage::encode_compact_json(std::get<nlohmann::json>(*answer)) << "\n";
  }
  return 0;
}
