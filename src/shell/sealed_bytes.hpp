#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/result.hpp"

namespace vellacor::shell {

// Bytes held in a memory file sealed against every change, so that the file itself can be
// handed to another process without copying the bytes through this one. Copies share the
// file, which is closed with the last of them.
class SealedBytes {
 public:
  // A new sealed file holding `prefix` followed by `length` bytes of the open file `source`
  // from `offset` on, copied inside the kernel. Fails when `source` holds fewer bytes.
  static Result<SealedBytes> copy_of(std::string_view prefix, int source, std::uint64_t offset,
                                     std::uint64_t length);
  // A new sealed file holding `bytes`.
  static Result<SealedBytes> of(std::string_view bytes);

  int fd() const { return file_->fd; }
  std::uint64_t size() const { return size_; }
  // The bytes, read back whole.
  Result<std::vector<std::uint8_t>> read() const;

 private:
  struct File {
    explicit File(int descriptor) : fd(descriptor) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();
    int fd;
  };

  SealedBytes(std::shared_ptr<const File> file, std::uint64_t size)
      : file_(std::move(file)), size_(size) {}

  std::shared_ptr<const File> file_;
  std::uint64_t size_ = 0;
};

}  // namespace vellacor::shell
