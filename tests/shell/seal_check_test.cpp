/*
 * Checks that sealed_size gives a size only for a descriptor whose file carries the write, grow
 * and shrink seals together. The first test varies the seals on files made by memory_file; the
 * second passes descriptors that lack them by nature: a disk file, a pipe end, an unsealable
 * memory file and -1.
 */
#include "shell/seal_check.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "storage/posix_file.hpp"

namespace vellacor::shell {
namespace {

using storage::UniqueFd;

// A memory file holding `bytes`, with `seals` added.
UniqueFd memory_file(std::string_view bytes, int seals) {
  UniqueFd fd(memfd_create("sealed", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  // The bytes go in before the seals, because F_SEAL_WRITE would make this write fail.
  EXPECT_EQ(write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  if (seals != 0) {
    EXPECT_EQ(fcntl(fd.get(), F_ADD_SEALS, seals), 0);
  }
  return fd;
}

TEST(ShellSealCheck, OnlyAMemoryFileSealedAgainstWritingGrowingAndShrinkingPasses) {
  constexpr int kAll = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  struct Case {
    const char* name;
    int seals;
    bool passes;
  };
  const Case cases[] = {
      {"write, grow and shrink", kAll, true},
      {"and the seal seal", kAll | F_SEAL_SEAL, true},
      {"no write seal", F_SEAL_SHRINK | F_SEAL_GROW, false},
      {"no grow seal", F_SEAL_SHRINK | F_SEAL_WRITE, false},
      {"no shrink seal", F_SEAL_GROW | F_SEAL_WRITE, false},
      {"no seals", 0, false},
  };
  for (const auto& c : cases) {
    auto fd = memory_file("hello", c.seals);
    auto size = sealed_size(fd.get());
    EXPECT_EQ(size.has_value(), c.passes) << c.name;
    if (size) {
      EXPECT_EQ(*size, 5u) << c.name;
    }
  }
}

TEST(ShellSealCheck, FilesThatCannotCarrySealsAreRefused) {
  char path[] = "/tmp/vellacor-seal-XXXXXX";
  UniqueFd regular(mkstemp(path));
  ASSERT_TRUE(regular);
  // With the name gone at once, the file lives only through its descriptor, so nothing stays in
  // /tmp even if a later assertion ends the test.
  unlink(path);
  ASSERT_EQ(write(regular.get(), "hello", 5), 5);
  EXPECT_FALSE(sealed_size(regular.get()));

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  UniqueFd reading(ends[0]), writing(ends[1]);
  EXPECT_FALSE(sealed_size(reading.get()));

  // Without MFD_ALLOW_SEALING the kernel starts the file with F_SEAL_SEAL alone, so the other
  // three can never be added.
  UniqueFd no_sealing(memfd_create("plain", MFD_CLOEXEC));
  EXPECT_FALSE(sealed_size(no_sealing.get()));
  EXPECT_FALSE(sealed_size(-1));
}

}  // namespace
}  // namespace vellacor::shell
