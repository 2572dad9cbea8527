#pragma once

#include <chrono>
#include <functional>

namespace vellacor::storage {

// The file-system calls whose failures the stores must survive, and the pause between rename
// attempts. Each call answers 0 or an errno value. Tests pass their own to inject failures
// and to skip real sleeps; everything else uses `system_file_ops()`.
struct FileOps {
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(int fd)> sync_file;    // flush a file's data to the storage device
  std::function<int(int fd)> sync_folder;  // flush a folder's entries to the storage device
  std::function<void(std::chrono::milliseconds)> sleep;
};

const FileOps& system_file_ops();

}  // namespace vellacor::storage
