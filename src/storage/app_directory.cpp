/*
 * Picks the application's data folder from environment variables first and the user's account
 * entry last, and fails when none gives an absolute path.
 */
#include "storage/app_directory.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace vellacor::storage {
namespace {

constexpr char kAppIdentifier[] = "com.vellacor.desktop";

// A relative or empty value counts as unset, so the result never depends on the working directory.
std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// $HOME when it is absolute, otherwise the home folder of the user's account entry.
std::optional<std::filesystem::path> home_folder() {
  if (auto home = absolute_env("HOME")) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit; 16384 bytes serve then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry yields 0 with `found` null, so both are checked.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(found->pw_dir);
}

}  // namespace

Result<std::filesystem::path> app_directory() {
  if (auto data_home = absolute_env("XDG_DATA_HOME")) return *data_home / kAppIdentifier;
  if (auto home = home_folder()) return *home / ".local" / "share" / kAppIdentifier;
  return fail("Application data folder is unavailable.");
}

}  // namespace vellacor::storage
