/*
 * Wraps the POSIX calls that read, stage, copy and flush files and create private folders.
 * Descriptors opened here sit in a UniqueFd, so an early return closes them. Folder flushes go
 * through FileOps, the other calls straight to the system.
 */
#include "storage/posix_file.hpp"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "storage/app_directory.hpp"

namespace vellacor::storage {

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int read_whole(const std::filesystem::path& path, std::string& out, std::size_t cap) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return errno;
  struct stat info {};
  std::size_t expected = 0;
  // The size is only a hint: when fstat fails or reports 0, reading still starts with 4096 bytes.
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) {
    expected = std::min(static_cast<std::size_t>(info.st_size), cap);
  }
  // One byte more than expected, so that the end shows without growing the buffer.
  std::string bytes(std::max<std::size_t>(expected + 1, 4096), '\0');
  std::size_t used = 0;
  // The result can exceed `cap`: with a cap of 10 and a file of 50 bytes, the first read asks for
  // 4096 and may bring all 50. Callers must compare the size with their limit.
  while (used <= cap) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t got = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      // The value is copied before `fd` closes, so closing cannot change it.
      return errno;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  out = std::move(bytes);
  return 0;
}

UniqueFd create_private(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return UniqueFd(-1);
  // Should anything appear at the name meanwhile, the creation fails rather than follow it.
  return UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool send_all(int target, int source, std::uint64_t offset, std::uint64_t length) {
  auto at = static_cast<off_t>(offset);
  while (length > 0) {
    // The call advances `at` itself and leaves the file position of `source` alone. A count of 0
    // means `source` has ended.
    ssize_t count = ::sendfile(target, source, &at, length);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    length -= static_cast<std::uint64_t>(count);
  }
  return true;
}

bool sync_folder(const std::filesystem::path& folder, const FileOps& ops) {
  // The parent path of a bare relative name is empty, which stands for the current folder.
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd && ops.sync_folder(fd.get()) == 0;
}

namespace {

// A real folder, not a link, that belongs to the user running the program.
bool own_folder(const std::filesystem::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// `folder` and every folder above it up to the data folder, or `folder` alone when it lies
// outside the data folder.
bool own_folders(const std::filesystem::path& folder) {
  const auto data_folder = app_directory();
  const auto inner = data_folder ? folder.lexically_relative(*data_folder) : "";
  // With data folder /d, the folder /d/a/b gives "a/b" and the loop checks b, a and d; /x gives
  // "../x" and is checked alone.
  if (inner.empty() || *inner.begin() == "..") return own_folder(folder);
  for (auto path = folder;; path = path.parent_path()) {
    if (!own_folder(path)) return false;
    if (path == *data_folder) return true;
    // The root is its own parent, so this ends a climb that never meets the data folder.
    if (path == path.parent_path()) return false;
  }
}

}  // namespace

void secure_data_folder() {
  const auto folder = app_directory();
  if (!folder || !own_folder(*folder)) return;
  // The mode is changed through the descriptor, so it applies to the folder opened here, and a
  // link at that name is refused.
  UniqueFd fd(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd) ::fchmod(fd.get(), 0700);
}

bool create_folder(const std::filesystem::path& folder, const FileOps& ops) {
  struct stat info {};
  std::vector<std::filesystem::path> missing;  // innermost first
  for (auto path = folder; !path.empty(); path = path.parent_path()) {
    // This follows links; the ownership check at the end is what refuses them.
    if (::stat(path.c_str(), &info) == 0) break;
    if (errno != ENOENT) return false;
    missing.push_back(path);
  }
  // Outermost first, since mkdir needs the parent. A folder that has appeared meanwhile is
  // accepted here and judged by own_folders.
  for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
    if (::mkdir(path->c_str(), 0700) == 0) {
      if (!sync_folder(path->parent_path(), ops)) return false;
    } else if (errno != EEXIST) {
      return false;
    }
  }
  return own_folders(folder);
}

}  // namespace vellacor::storage
