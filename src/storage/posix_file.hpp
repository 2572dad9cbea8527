#pragma once

#include <cstddef>
#include <cstdint>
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

// Creates a new file for writing, private to the user (0600), in place of whatever is at
// `path`: a leftover file or a link there is removed, never written through.
UniqueFd create_private(const std::filesystem::path& path);

bool write_all(int fd, std::string_view bytes);

// Appends `length` bytes of the open file `source`, from `offset` on, to `target`, copied
// inside the kernel. False on an error, or when `source` ends before `length` bytes.
bool send_all(int target, int source, std::uint64_t offset, std::uint64_t length);

// Creates `folder` with every missing ancestor, private to the user (0700), and flushes the
// entry of each new folder in its parent. True when `folder` is a directory afterwards and
// it, and every folder between it and the data folder, is the user's own and not a link.
bool create_folder(const std::filesystem::path& folder, const FileOps& ops);

// Makes an existing data folder private to the user (0700) when it is the user's own real
// folder; one that is not is left alone, and writes into it are refused.
void secure_data_folder();

// Flushes a folder's entries, so that a rename inside it survives a power loss.
bool sync_folder(const std::filesystem::path& folder, const FileOps& ops);

}  // namespace vellacor::storage
