#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vellacor {
struct App;
}

// Files the page exports: only downloads of `blob:` URLs the page created are allowed, each
// to a path the user chooses in a save panel. The web view writes beside the chosen file,
// to a staging file of that download's own, and the finished download is put in its
// place, so a failed one leaves an existing file as it was. The page hears
// `desktop-download-finished` {name, success} once for each download.
namespace vellacor::desktop {

inline constexpr char kDownloadFinishedEvent[] = "desktop-download-finished";

class Downloads {
 public:
  explicit Downloads(App& app) : app_(app) {}

  // A download the web view is about to start, with the destination it proposes. Answers
  // where the web view is to write, or nothing to refuse the download.
  std::optional<std::string> requested(const std::string& url, const std::string& proposed);
  // The end of the download that writes to `destination` (what `requested` answered):
  // moves the file in place and tells the pages. A download this handler did not allow is
  // ignored.
  void finished(const std::string& destination, bool success);

  // Where the web view writes the download numbered `serial` to the chosen path.
  static std::filesystem::path staging_path(const std::filesystem::path& chosen,
                                            std::uint64_t serial);

 private:
  std::optional<std::filesystem::path> choose_destination(const std::string& proposed);

  App& app_;
  std::mutex lock_;
  std::uint64_t serial_ = 0;                              // of the last download allowed
  std::map<std::string, std::filesystem::path> pending_;  // staging path → chosen path
};

}  // namespace vellacor::desktop
