#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "data_home.hpp"
#include "storage/workspace_file.hpp"

namespace vellacor::storage {
namespace {

using nlohmann::json;

json document(char letter, int tasks) {
  json value = {{"version", 2}, {"tasks", json::array()}};
  for (int i = 0; i < tasks; ++i) {
    value["tasks"].push_back(
        {{"id", std::string(1, letter) + std::to_string(i)}, {"title", std::string(40, letter)}});
  }
  return value;
}

// Saves the two documents in turn until killed, telling the parent of each finished save.
[[noreturn]] void write_forever(const json& first, const json& second, int saves_pipe) {
  StorageAccess access;
  for (long save = 0;; ++save) {
    if (!write_workspace(access, save % 2 == 0 ? first : second)) ::_exit(3);
    if (::write(saves_pipe, "s", 1) != 1) ::_exit(4);
  }
}

int drain(int fd) {
  char buffer[256];
  int count = 0;
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) count += static_cast<int>(got);
  return count;
}

class StorageWorkspaceCrash : public testing::DataHomeTest {};

// A writer killed at any moment leaves the workspace file whole: it always parses and holds
// one of the two documents.
TEST_F(StorageWorkspaceCrash, KilledWriterLeavesOneWholeDocument) {
  const json first = document('a', 300);   // about 18 KB
  const json second = document('b', 100);  // about 6 KB
  StorageAccess access;
  ASSERT_TRUE(write_workspace(access, first).has_value());

  // Time a save (the quickest of a few, as the machine may be busy), so that kills fall
  // anywhere within the next few saves.
  auto save_time = std::chrono::steady_clock::duration::max();
  for (int i = 0; i < 4; ++i) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(write_workspace(access, i % 2 ? first : second));
    save_time = std::min(save_time, std::chrono::steady_clock::now() - started);
  }

  std::random_device device;
  const unsigned seed = std::getenv("CRASH_TEST_SEED") != nullptr
                            ? static_cast<unsigned>(std::stoul(std::getenv("CRASH_TEST_SEED")))
                            : device();
  std::cout << "crash test seed: " << seed << " (set CRASH_TEST_SEED to repeat)" << std::endl;
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> pause_us(
      0, std::chrono::duration_cast<std::chrono::microseconds>(save_time * 3).count() + 200);

  const auto path = data_folder() / kWorkspaceFile;
  int saves = 0;
  int kills = 0;
  while (kills < 200) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::close(fds[0]);
      write_forever(first, second, fds[1]);
    }
    ::close(fds[1]);
    // The writer's first save runs cold and slow; kill it at a random point of the later ones.
    char first_save;
    ASSERT_EQ(::read(fds[0], &first_save, 1), 1);
    ++saves;
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << status;
    ++kills;
    saves += drain(fds[0]);
    ::close(fds[0]);

    const auto stored = json::parse(testing::file_bytes(path), nullptr, false);
    ASSERT_TRUE(stored == first || stored == second)
        << "after kill " << kills << " (seed " << seed << ") the workspace holds "
        << (stored.is_discarded() ? std::string("broken JSON") : stored.dump().substr(0, 80));
  }
  std::cout << kills << " kills during " << saves << " finished saves" << std::endl;
}

}  // namespace
}  // namespace vellacor::storage
