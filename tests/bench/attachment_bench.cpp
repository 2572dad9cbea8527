// Figure of the attachment commands in the real window, printed by `make bench`:
//   vellacor-bench-attachments   `save_attachment` plus `read_attachment` of 20 MiB from the
//                                page through the command channel, next to writing (atomic
//                                write) and reading the same bytes directly, in the same run
#include <cstdio>
#include <filesystem>

#include "app/configuration.hpp"
#include "app/page_files.hpp"
#include "app/program.hpp"
#include "bench/bench_stats.hpp"
#include "config/identity.hpp"
#include "embedded_assets.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "storage/app_directory.hpp"
#include "storage/safe_file.hpp"

namespace {

using vellacor::shell::ServedFile;

// The page's script repeats this count as a literal 7; change both together so the two medians
// rest on equally many rounds.
constexpr int kRounds = 7;

// The random bytes are drawn in 65,536-byte pieces, the most one getRandomValues call allows,
// which takes 320 calls for 20 MiB. The answer to a read is a header line followed by the content,
// so the script cuts after the first newline (byte 10). It compares only the length and the first
// and last bytes, which keeps the check cheap.
constexpr const char* kPage = R"html(<!doctype html><meta charset="utf-8"><script>
addEventListener("load", async () => {
  const size = 20 * 1024 * 1024;
  const bytes = new Uint8Array(size);
  for (let at = 0; at < size; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
  const samples = [], reads = [];
  let intact = true;
  for (let round = 0; round < 7; round++) {
    // Ids of this run only: a data folder kept from an earlier run holds other bytes under
    // the same ids, which the store refuses.
    const ids = { ownerId: "bench", taskId: "task", id: `attachment-${Date.now()}-${round}` };
    const start = performance.now();
    await __VELLACOR__.invoke("save_attachment", { ...ids, mimeType: "application/pdf" }, bytes);
    const saved = performance.now();
    const answer = await __VELLACOR__.invoke("read_attachment", ids);
    samples.push(performance.now() - start);
    reads.push(performance.now() - saved);
    const content = answer.subarray(answer.indexOf(10) + 1);
    intact &&= content.length === size && content[0] === bytes[0] && content[size - 1] === bytes[size - 1];
  }
  // Reported through a command the window may call; the bench takes it before it runs.
  await __VELLACOR__.invoke("notify", { title: "vellacor-bench", body: JSON.stringify({ samples, reads, intact }) });
});
</script>)html";

}  // namespace

int main() {
  auto configuration = vellacor::build_configuration(vellacor::config::embedded_assets());
  vellacor::Program program(configuration.windows);
  auto callbacks = program.callbacks();
  // The command callback must exist before the shell that takes it, so it captures this pointer by
  // reference and finds it filled in once a command arrives.
  vellacor::shell::GtkShell* shell_ref = nullptr;
  // Shared ownership lets copies of the callback see the same bytes.
  auto content = std::make_shared<vellacor::shell::Bytes>();

  auto files = [](std::string_view path) -> std::optional<ServedFile> {
    if (path == "/") return ServedFile{kPage, "text/html; charset=utf-8", {}};
    return std::nullopt;
  };
  // Keep the program's own handler before replacing it; the wrapper forwards every command to it
  // except the page's final report.
  auto dispatch = callbacks.command;
  callbacks.command = [dispatch, &shell_ref, content](vellacor::shell::Call call,
                                                      vellacor::shell::Responder respond) {
    // Only the first upload is copied, for the direct rounds later. This must come before the call
    // is moved into dispatch.
    if (call.command == "save_attachment" && call.body && content->empty())
      content->assign(call.body->begin(), call.body->end());
    if (call.command != "notify" || call.args.value("title", "") != "vellacor-bench") {
      return dispatch(std::move(call), std::move(respond));
    }
    // The report is JSON text inside a JSON string, so it needs a second parse.
    const auto report = nlohmann::json::parse(call.args["body"].get<std::string>());

    // The same bytes written and read back directly, as the store's files are.
    auto folder = vellacor::storage::app_directory();
    std::vector<double> direct;
    // A view, not a copy: content must stay unchanged while the direct rounds run.
    const std::string_view bytes(reinterpret_cast<const char*>(content->data()), content->size());
    // These rounds start after the page has finished its own, so the two measurements do not
    // compete for the disk.
    for (int round = 0; round < kRounds; ++round) {
      const auto path = *folder / ("direct-" + std::to_string(round) + ".bin");
      const auto start = std::chrono::steady_clock::now();
      bool ok = vellacor::storage::atomic_write(path, bytes).has_value();
      auto back = vellacor::storage::read_limited(path, bytes.size());
      // Stop the clock before comparing the bytes, so that checking is not counted.
      direct.push_back(vellacor::bench::elapsed_ms(start));
      if (!ok || !back || !*back || **back != bytes) std::fprintf(stderr, "direct round failed\n");
    }
    std::vector<double> channel = report["samples"].get<std::vector<double>>();
    std::vector<double> reads = report["reads"].get<std::vector<double>>();
    // Medians keep one slow round, such as the first with its extra copy, from setting the figure.
    // A channel median of 150 ms against 100 ms direct gives a ratio of 1.50.
    const double ours = vellacor::bench::median(channel);
    const double plain = vellacor::bench::median(direct);
    std::printf(
        "save_attachment + read_attachment of 20 MiB in the real window: median %.1f ms, direct "
        "write and read %.1f ms, ratio %.2f (aim <= 2); read_attachment alone %.1f ms%s\n",
        ours, plain, ours / plain, vellacor::bench::median(reads),
        report["intact"].get<bool>() ? "" : " -- CONTENT DIFFERED");
    // Output to a pipe is buffered, so push it out before asking the shell to exit.
    std::fflush(stdout);
    respond(vellacor::shell::Payload{nlohmann::json(nullptr)});
    shell_ref->exit(0);
    return true;
  };
  vellacor::shell::GtkShell shell(std::string(vellacor::config::kIdentifier) + ".bench",
                                  std::move(callbacks), std::move(files));
  // Set before run(), since the report handler dereferences it.
  shell_ref = &shell;
  program.attach(shell);
  return shell.run();
}
