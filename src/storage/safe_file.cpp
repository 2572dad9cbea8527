#include "storage/safe_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "storage/posix_file.hpp"

namespace vellacor::storage {
namespace {

constexpr int kRenameAttempts = 20;
constexpr std::chrono::milliseconds kRenamePause{50};

// Rename failures that may pass: an I/O error, a broken pipe (network file systems) and EDOM.
bool worth_retrying(int error) {
  return error == EIO || error == EPIPE || error == EDOM;
}

// Stages the content `fill` writes to the file it is given, flushes it, and renames it over
// `path`: the steps every atomic write shares.
template <typename Fill>
Result<void> replace_whole(const std::filesystem::path& path, const Fill& fill,
                           const FileOps& ops) {
  // Stores always pass absolute paths; a bare file name has no folder to stage in.
  if (!path.has_filename() || !path.has_parent_path()) {
    return fail("Storage folder is unavailable.");
  }
  const auto folder = path.parent_path();
  if (!create_folder(folder, ops)) return fail("Storage folder could not be created.");

  const auto staging = staging_path(path);
  {
    UniqueFd fd = create_private(staging);
    if (!fd) return fail("Changes could not be staged; previous data was preserved.");
    if (!fill(fd.get()) || ops.sync_file(fd.get()) != 0) {
      return fail("Changes could not be flushed; previous data was preserved.");
    }
  }

  // The staging file stays behind after a failure; the next write truncates it.
  for (int attempt = 1;; ++attempt) {
    const int error = ops.rename(staging.c_str(), path.c_str());
    if (error == 0) break;
    if (!worth_retrying(error) || attempt == kRenameAttempts) {
      return fail("Changes could not replace stored data; previous data was preserved.");
    }
    ops.sleep(kRenamePause);
  }
  if (!sync_folder(folder, ops)) return fail(kNotFlushedToDisk);
  return {};
}

}  // namespace

Result<std::optional<std::string>> read_limited(const std::filesystem::path& path,
                                                std::uintmax_t limit) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return fail(kNotRead);
  }
  if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > limit) {
    return fail(kInvalid);
  }
  std::string bytes;
  if (read_whole(path, bytes, limit) != 0) return fail(kNotRead);
  if (bytes.size() > limit) return fail(kInvalid);  // the file grew after the check
  return bytes;
}

Result<std::optional<UniqueFd>> open_limited(const std::filesystem::path& path,
                                             std::uintmax_t limit) {
  // Not blocking, so that a pipe in the file's place is refused rather than waited on.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return std::nullopt;
    return fail(kNotRead);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail(kNotRead);
  if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > limit) {
    return fail(kInvalid);
  }
  return std::optional<UniqueFd>(std::move(fd));
}

std::filesystem::path staging_path(const std::filesystem::path& target) {
  return std::filesystem::path(target).replace_extension("pending");
}

Result<void> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                          const FileOps& ops) {
  return atomic_write(path, std::initializer_list<std::string_view>{bytes}, ops);
}

Result<void> atomic_write(const std::filesystem::path& path,
                          std::initializer_list<std::string_view> pieces, const FileOps& ops) {
  return replace_whole(
      path,
      [&](int fd) {
        for (auto piece : pieces) {
          if (!write_all(fd, piece)) return false;
        }
        return true;
      },
      ops);
}

Result<void> atomic_write(const std::filesystem::path& path, std::string_view head, int source,
                          std::uint64_t length, const FileOps& ops) {
  return replace_whole(
      path, [&](int fd) { return write_all(fd, head) && send_all(fd, source, 0, length); }, ops);
}

}  // namespace vellacor::storage
