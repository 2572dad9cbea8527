#pragma once

// Pieces shared by the desktop test programs that serve a test page built from the front
// end (tests/e2e/*/harness.tsx) in the real window and check the data folder whenever the
// page reports.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "attachments/attachment_file.hpp"
#include "shell/shell.hpp"

namespace vellacor::e2e {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] inline void fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  std::fflush(stdout);
  std::_Exit(1);
}

inline void expect(bool condition, const std::string& what) {
  if (!condition) fail(what);
}

// The number of stored attachment files under `data`, each checked to be readable by the
// user only.
inline int private_attachment_files(const fs::path& data) {
  int count = 0;
  const fs::path folder = data / attachments::kAttachmentFolder;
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

// The stored content of one attachment; fails the test when there is none.
inline std::string stored_original(const fs::path& data, std::string_view owner,
                                   std::string_view task, std::string_view id) {
  auto path = attachments::attachment_path(data, owner, task, id);
  expect(path.has_value(), "no path for " + std::string(id));
  auto loaded = attachments::load_attachment(*path, owner, task, id);
  expect(loaded && *loaded, "no stored original for " + std::string(id));
  return std::string((*loaded)->content());
}

// A file of the built test page in `folder`.
inline std::optional<shell::ServedFile> serve_page_file(const fs::path& folder,
                                                        std::string_view path) {
  std::string relative(path == "/" ? "/index.html" : path);
  if (relative.find("..") != std::string::npos) return std::nullopt;
  const fs::path file = folder / relative.substr(1);
  if (!fs::is_regular_file(file)) return std::nullopt;
  const std::string extension = file.extension();
  const char* type = extension == ".html"  ? "text/html; charset=utf-8"
                     : extension == ".js"  ? "text/javascript"
                     : extension == ".css" ? "text/css"
                                           : "application/octet-stream";
  return shell::ServedFile{read_file(file), type, std::nullopt};
}

}  // namespace vellacor::e2e
