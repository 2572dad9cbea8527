// Prints the median time of write_workspace for a 1 MiB and a 16 MiB document next to the
// floor: the same bytes written, flushed, renamed over the file and the folder synced.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_stats.hpp"
#include "storage/workspace_file.hpp"
#include "support/headless_program.hpp"

namespace {

using nlohmann::json;

// Grows the task list in batches of 256 until its compact dump reaches the wanted size, so the
// result overshoots by up to one batch. The whole list is dumped again before each batch, which is
// slow, but main calls this outside the timed spans.
json workspace_of_size(std::size_t bytes) {
  json tasks = json::array();
  json document = {{"version", 2}, {"owner", "guest"}};
  std::size_t i = 0;
  while (json({{"tasks", tasks}}).dump().size() < bytes) {
    for (int batch = 0; batch < 256; ++batch, ++i) {
      // The counter runs on across batches, so the ids stay unique: the second batch starts at
      // task-256.
      tasks.push_back({{"id", "task-" + std::to_string(i)},
                       {"title", "Review the weekly plan and write the notes " + std::to_string(i)},
                       {"note", std::string(120, 'n')},
                       {"category", "生活"},
                       {"priority", static_cast<int>(i % 100)},
                       {"completedDates", {"2026-12-01", "2026-12-08"}},
                       {"scheduledStart", "2026-12-16T09:30:00.000Z"}});
    }
  }
  document["accounts"] = {{"guest", {{"tasks", tasks}}}};
  return document;
}

// The floor for a durable replacement: data is synced before the rename, and the folder after it.
void floor_write(const std::filesystem::path& folder, const std::string& bytes) {
  auto staging = folder / "floor.pending";
  auto target = folder / "floor.json";
  int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::size_t written = 0;
  // A single write may take fewer bytes than asked, so each turn continues from the count already
  // written.
  while (written < bytes.size()) {
    auto count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  ::fdatasync(fd);
  ::close(fd);
  // Both names lie in one folder, so the rename replaces the target in one step, without copying.
  std::filesystem::rename(staging, target);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

int main() {
  vellacor::testing::TempDataHome home;
  vellacor::storage::StorageAccess access;
  for (std::size_t mib : {1, 16}) {
    auto document = workspace_of_size(mib * 1024 * 1024);
    // Dumped once before timing starts, so the floor carries no serialization cost.
    auto bytes = document.dump();
    std::vector<double> ours, floor;
    int runs = mib == 1 ? 30 : 9;
    // The two writers alternate within each run, so a change in disk load during the bench touches
    // both medians.
    for (int run = 0; run < runs; ++run) {
      auto start = std::chrono::steady_clock::now();
      auto written = vellacor::storage::write_workspace(access, document);
      ours.push_back(vellacor::bench::elapsed_ms(start));
      if (!written) {
        std::fprintf(stderr, "write_workspace failed: %s\n", written.error().c_str());
        return 1;
      }
      start = std::chrono::steady_clock::now();
      floor_write(home.data_folder(), bytes);
      floor.push_back(vellacor::bench::elapsed_ms(start));
    }
    double a = vellacor::bench::median(ours), b = vellacor::bench::median(floor);
    std::printf(
        "write_workspace %2zu MiB: median %8.2f ms, floor %8.2f ms, ratio %.2f (aim <= 3 at 16 "
        "MiB)\n",
        mib, a, b, a / b);
  }
  return 0;
}
