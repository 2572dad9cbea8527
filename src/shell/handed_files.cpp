/*
 * Tracks open descriptors by id: keep takes ownership, claim passes it to the caller, and forget
 * and the destructor close what was never claimed.
 */
#include "shell/handed_files.hpp"

#include <unistd.h>

#include <algorithm>

#include "shell/one_time_id.hpp"

namespace vellacor::shell {

HandedFiles::~HandedFiles() {
  for (auto& [id, file] : waiting_) ::close(file.fd);
}

std::optional<std::string> HandedFiles::keep(const void* view, int fd) {
  const auto held = std::ranges::count_if(
      waiting_, [view](const auto& entry) { return entry.second.view == view; });
  // With a limit of 2 and 2 files waiting, 2 < 2 fails, so no id is made and the file is closed
  // below.
  auto id = static_cast<std::size_t>(held) < most_per_view_ ? one_time_id() : std::nullopt;
  if (!id) {
    ::close(fd);
    return std::nullopt;
  }
  waiting_.emplace(*id, Waiting{view, fd});
  return id;
}

int HandedFiles::claim(const void* view, std::string_view id) {
  auto found = waiting_.find(id);
  // A claim from another view leaves the entry in place for the right one.
  if (found == waiting_.end() || found->second.view != view) return -1;
  const int fd = found->second.fd;
  waiting_.erase(found);
  return fd;
}

void HandedFiles::forget(const void* view) {
  std::erase_if(waiting_, [view](const auto& entry) {
    if (entry.second.view != view) return false;
    ::close(entry.second.fd);
    return true;
  });
}

}  // namespace vellacor::shell
