/*
 * Backs the `FileOps` table with the real system calls, turning each failure into its errno value.
 */
#include "storage/file_ops.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace vellacor::storage {

const FileOps& system_file_ops() {
  // Built once, on the first call, even when threads race; callers share it by reference.
  static const FileOps ops{
      .rename = [](const char* from,
                   const char* to) { return std::rename(from, to) == 0 ? 0 : errno; },
      .sync_file = [](int fd) { return ::fdatasync(fd) == 0 ? 0 : errno; },
      .sync_folder = [](int fd) { return ::fsync(fd) == 0 ? 0 : errno; },
      .sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
  };
  return ops;
}

}  // namespace vellacor::storage
