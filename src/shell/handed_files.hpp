#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vellacor::shell {

// Memory files handed between the program and a web view's page: each waits under a
// one-time id, bound to the view it was made for or came from, until that view claims it
// once or loads another page. A view may leave only a few waiting at a time, so that a page
// cannot hold descriptors without end.
class HandedFiles {
 public:
  explicit HandedFiles(std::size_t most_per_view) : most_per_view_(most_per_view) {}
  HandedFiles(const HandedFiles&) = delete;
  HandedFiles& operator=(const HandedFiles&) = delete;
  // Closes every file still waiting.
  ~HandedFiles();

  // Keeps `fd` (which it then owns) waiting for `view` under a new id. Nothing, and the file
  // closed, when the view already has its most waiting or no id can be made.
  std::optional<std::string> keep(const void* view, int fd);
  // The file waiting under `id` for `view`, which the caller then owns; -1 when there is
  // none (never kept, claimed already, or kept for another view).
  int claim(const void* view, std::string_view id);
  // Closes the files waiting for `view`.
  void forget(const void* view);

 private:
  struct Waiting {
    const void* view;
    int fd;
  };

  std::size_t most_per_view_;
  std::map<std::string, Waiting, std::less<>> waiting_;
};

}  // namespace vellacor::shell
