/*
 * Fills a new memory file, seals it and shares its descriptor through a counted owner. Both
 * factories run through copy_of, which must write before it seals, and read copies the bytes back
 * out.
 */
#include "shell/sealed_bytes.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "storage/posix_file.hpp"

namespace vellacor::shell {
namespace {

constexpr char kNotSealed[] = "The answer could not be prepared.";

bool seal(int fd) {
  // F_SEAL_SEAL also locks the set of seals, so no further seal can be added.
  return ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
}

}  // namespace

SealedBytes::File::~File() {
  ::close(fd);
}

Result<SealedBytes> SealedBytes::copy_of(std::string_view prefix, int source, std::uint64_t offset,
                                         std::uint64_t length) {
  int fd = ::memfd_create("vellacor-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return fail(kNotSealed);
  // From here the descriptor has an owner, which closes it on the failure returns below.
  auto file = std::make_shared<const File>(fd);
  if (!storage::write_all(fd, prefix) || !storage::send_all(fd, source, offset, length) ||
      !seal(fd)) {
    return fail(kNotSealed);
  }
  return SealedBytes(std::move(file), prefix.size() + length);
}

Result<SealedBytes> SealedBytes::of(std::string_view bytes) {
  return copy_of(bytes, -1, 0, 0);
}

Result<std::vector<std::uint8_t>> SealedBytes::read() const {
  std::vector<std::uint8_t> bytes(size_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Reading by position leaves the file offset alone, which all copies share.
    ssize_t count =
        ::pread(fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 means the file ended before size_; going on would loop forever.
    if (count <= 0) return fail(kNotSealed);
    done += static_cast<std::size_t>(count);
  }
  return bytes;
}

}  // namespace vellacor::shell
