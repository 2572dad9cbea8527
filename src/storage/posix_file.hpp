#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "storage/file_ops.hpp"

namespace vellacor::storage {

// An owned file descriptor, closed when dropped. Close errors are ignored: every file whose
// content matters is flushed before it is closed.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&&) = delete;
  ~UniqueFd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Reads the whole file into `out`, stopping once more than `cap` bytes have arrived.
// Answers 0 or the errno value of the failure.
int read_whole(const std::filesystem::path& path, std::string& out,
               std::size_t cap = std::numeric_limits<std::size_t>::max());

// Opens a file for writing, creating it private to the user (0600) or truncating it.
UniqueFd open_private(const std::filesystem::path& path);

bool write_all(int fd, std::string_view bytes);

// Creates `folder` with every missing ancestor, private to the user (0700), and flushes the
// entry of each new folder in its parent. True when `folder` is a directory afterwards.
bool create_folder(const std::filesystem::path& folder, const FileOps& ops);

// Flushes a folder's entries, so that a rename inside it survives a power loss.
bool sync_folder(const std::filesystem::path& folder, const FileOps& ops);

}  // namespace vellacor::storage
