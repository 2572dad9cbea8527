/*
 * Takes a download through two calls: requested asks for a path and answers a staging file beside
 * it, and finished renames that file to the chosen path. The two are joined by pending_, keyed by
 * the staging path and guarded by lock_ along with the serial number.
 */
#include "desktop/downloads.hpp"

#include <nlohmann/json.hpp>
#include <system_error>

#include "app/app.hpp"

namespace vellacor::desktop {
namespace {

// The last path component as text, invalid UTF-8 replaced; null when there is none.
nlohmann::json file_name(const std::filesystem::path& path) {
  auto name = path.filename().string();
  if (name.empty()) return nullptr;
  // A plain dump throws on invalid UTF-8, and a file name on Linux may hold any bytes. Dumping
  // with replacement and parsing again gives a string that can be sent.
  return nlohmann::json::parse(
      nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

std::filesystem::path Downloads::staging_path(const std::filesystem::path& chosen,
                                              std::uint64_t serial) {
  // For /home/a/report.pdf and serial 3 this gives /home/a/.report.pdf.3.download. Sharing the
  // folder lets the later rename replace the target in one step.
  return chosen.parent_path() /
         ("." + chosen.filename().string() + "." + std::to_string(serial) + ".download");
}

std::optional<std::string> Downloads::requested(const std::string& url,
                                                const std::string& proposed) {
  if (!url.starts_with("blob:")) return std::nullopt;
  // The panel runs before the lock is taken, so finished can complete other downloads while the
  // user is choosing.
  auto chosen = choose_destination(proposed);
  if (!chosen) return std::nullopt;
  std::lock_guard hold(lock_);
  auto staging = staging_path(*chosen, ++serial_).string();
  pending_.emplace(staging, *chosen);
  return staging;
}

std::optional<std::filesystem::path> Downloads::choose_destination(const std::string& proposed) {
  if (!app_.shell.on_main_thread()) return std::nullopt;
  auto chosen = app_.shell.choose_save_path(proposed);
  if (!chosen || chosen->empty()) return std::nullopt;
  std::filesystem::path path(*chosen);
  // An existing file is replaced once the new one is complete; a folder never is.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return std::nullopt;
  return path;
}

void Downloads::finished(const std::string& destination, bool success) {
  std::filesystem::path chosen;
  {
    std::lock_guard hold(lock_);
    auto found = pending_.find(destination);
    if (found == pending_.end()) return;
    chosen = std::move(found->second);
    // Once erased, a repeated call for the same destination returns early and sends no second
    // event.
    pending_.erase(found);
  }
  const std::filesystem::path staging(destination);
  std::error_code error;
  if (success) {
    std::filesystem::rename(staging, chosen, error);
    // A rename that fails counts as a failed download: the staging file is removed and the page
    // hears success as false.
    success = !error;
  }
  if (!success) std::filesystem::remove(staging, error);
  app_.shell.emit(kDownloadFinishedEvent,
                  nlohmann::json{{"name", file_name(chosen)}, {"success", success}});
}

}  // namespace vellacor::desktop
