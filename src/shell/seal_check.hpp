#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>

namespace vellacor::shell {

// The size of a memory file that is sealed against writing, growing and shrinking, or
// nothing. A file that cannot carry seals (a regular file, a pipe) is not sealed: its seal
// query fails, and its bytes could change or vanish under a reader's mapping.
inline std::optional<std::uint64_t> sealed_size(int fd) {
  constexpr int kSealed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  const int seals = ::fcntl(fd, F_GET_SEALS);
  struct stat info {};
  if (seals < 0 || (seals & kSealed) != kSealed || ::fstat(fd, &info) != 0 || info.st_size < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace vellacor::shell
