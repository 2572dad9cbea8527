/*
 * Follows a SealedBytes from its making to its end: what it holds, that its file resists change,
 * and when its descriptor closes. copy_of joins a prefix to a byte range of another descriptor,
 * here supplied by Source, while of takes the bytes directly; text_of reads the result back for
 * comparison.
 */
#include "shell/sealed_bytes.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace vellacor::shell {
namespace {

// A memory file standing in for a stored file.
class Source {
 public:
  explicit Source(std::string_view bytes) : fd_(memfd_create("source", MFD_CLOEXEC)) {
    EXPECT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  ~Source() { close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string text_of(const SealedBytes& sealed) {
  auto bytes = sealed.read();
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(ShellSealedBytes, HoldsThePrefixAndTheRangeOfTheSource) {
  Source source("header\ncontent");
  struct Case {
    std::string_view prefix;
    std::uint64_t offset, length;
    std::string_view expected;
  };
  // The source has 14 bytes and "header\n" takes the first 7, so offset 7 with length 7 selects
  // "content". An empty range is valid even at offset 14, the very end.
  const Case cases[] = {
      {"{\"mimeType\":\"text/plain\"}\n", 7, 7, "{\"mimeType\":\"text/plain\"}\ncontent"},
      {"", 0, 14, "header\ncontent"},
      {"only", 3, 0, "only"},
      {"", 14, 0, ""},
  };
  for (const auto& c : cases) {
    // Writing the source left its file position at 14, so the copy has to honour the given offset;
    // reading from the current position would find nothing.
    auto sealed = SealedBytes::copy_of(c.prefix, source.fd(), c.offset, c.length);
    ASSERT_TRUE(sealed.has_value()) << c.expected;
    EXPECT_EQ(sealed->size(), c.expected.size());
    EXPECT_EQ(text_of(*sealed), c.expected);
  }
}

TEST(ShellSealedBytes, ASourceThatEndsEarlyOrCannotBeReadFails) {
  Source source("short");
  // "short" has 5 bytes: this range runs one byte past the end and the next one starts at the end.
  // Both must fail rather than give fewer bytes than asked.
  EXPECT_FALSE(SealedBytes::copy_of("", source.fd(), 0, 6).has_value());
  EXPECT_FALSE(SealedBytes::copy_of("", source.fd(), 5, 1).has_value());
  EXPECT_FALSE(SealedBytes::copy_of("", -1, 0, 1).has_value());
}

// The file may be handed to another process: nothing can change, grow or shrink it, and no
// seal can be taken off.
TEST(ShellSealedBytes, TheFileIsSealedAgainstEveryChange) {
  auto sealed = SealedBytes::of("bytes");
  ASSERT_TRUE(sealed.has_value());
  const int seals = fcntl(sealed->fd(), F_GET_SEALS);
  for (int seal : {F_SEAL_SHRINK, F_SEAL_GROW, F_SEAL_WRITE, F_SEAL_SEAL}) {
    EXPECT_TRUE(seals & seal) << seal;
  }
  EXPECT_LT(pwrite(sealed->fd(), "X", 1, 0), 0);
  EXPECT_NE(ftruncate(sealed->fd(), 1), 0);
  // A shared writable mapping would change the bytes without any write call, so it has to be
  // refused as well.
  EXPECT_EQ(mmap(nullptr, 5, PROT_WRITE, MAP_SHARED, sealed->fd(), 0), MAP_FAILED);
  EXPECT_EQ(text_of(*sealed), "bytes");
}

TEST(ShellSealedBytes, CopiesShareTheFileUntilTheLastIsGone) {
  int fd = -1;
  {
    auto made = SealedBytes::of("shared");
    ASSERT_TRUE(made.has_value());
    std::optional<SealedBytes> sealed = *made;
    // Assigning the error destroys the SealedBytes inside made. With sealed reset further down,
    // copy is the last owner and must still read the full text.
    made = std::unexpected(std::string("dropped"));
    SealedBytes copy = *sealed;
    fd = copy.fd();
    EXPECT_EQ(fd, sealed->fd());
    sealed.reset();
    EXPECT_EQ(text_of(copy), "shared");
  }
  // F_GETFD fails on a closed descriptor. This holds only while nothing opens another file in
  // between, since the number could be reused.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed with the last copy
}

}  // namespace
}  // namespace vellacor::shell
