#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "storage/file_ops.hpp"
#include "support/headless_program.hpp"

namespace vellacor::testing {

namespace fs = std::filesystem;

inline std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void put_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The error sentence of a result, or a marker when it unexpectedly succeeded.
template <class Result>
std::string error_of(const Result& result) {
  return result.has_value() ? "(succeeded)" : result.error();
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const char* value) {
    if (value == nullptr) {
      ::unsetenv(name_);
    } else {
      ::setenv(name_, value, 1);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh temporary XDG_DATA_HOME per test; the data folder lies inside it.
class DataHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.emplace();
    root_ = home_->root();
  }
  void TearDown() override { home_.reset(); }
  fs::path data_folder() const { return home_->data_folder(); }

  fs::path root_;
  std::optional<TempDataHome> home_;
};

// The real file operations, except for the failures a test scripts, and a record of calls.
struct ScriptedOps {
  int rename_error = 0;  // errno of failing renames; 0 renames for real
  int rename_failures = std::numeric_limits<int>::max();  // how many renames fail
  int sync_file_error = 0;
  int sync_folder_error = 0;

  int renames = 0;
  int folder_syncs = 0;
  std::vector<std::chrono::milliseconds> sleeps;

  storage::FileOps ops() {
    const auto& real = storage::system_file_ops();
    return {
        .rename =
            [this, &real](const char* from, const char* to) {
              ++renames;
              if (rename_error != 0 && renames <= rename_failures) return rename_error;
              return real.rename(from, to);
            },
        .sync_file =
            [this, &real](int fd) {
              return sync_file_error != 0 ? sync_file_error : real.sync_file(fd);
            },
        .sync_folder =
            [this, &real](int fd) {
              ++folder_syncs;
              return sync_folder_error != 0 ? sync_folder_error : real.sync_folder(fd);
            },
        .sleep = [this](std::chrono::milliseconds pause) { sleeps.push_back(pause); },
    };
  }
};

}  // namespace vellacor::testing
