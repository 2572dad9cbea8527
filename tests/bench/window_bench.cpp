// Figures of the real window, printed by `make bench`:
//   vellacor-bench-window roundtrip   small-command round trips from the page, next to the
//                                     same page fetching a tiny file of its own scheme
//   vellacor-bench-window startup     prints the wall-clock time (ns since the epoch) at
//                                     which the page's first command arrives, then exits
//   vellacor-bench-window save        saves of a 16 MiB workspace, timed in the page from the
//                                     command's call to its answer
//   vellacor-bench-window today       the real program on the stored workspace: prints the
//                                     wall-clock time (ns since the epoch) at which the today
//                                     list is painted, then the resident memory (KiB) of the
//                                     program and its web view's processes, then exits
#include <time.h>

#include <cstdio>
#include <cstring>

#include "app/configuration.hpp"
#include "app/page_files.hpp"
#include "app/program.hpp"
#include "bench/process_memory.hpp"
#include "config/identity.hpp"
#include "embedded_assets.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace {

using vellacor::shell::ServedFile;

// After 200 untimed warm-up calls, each figure comes from 25 samples of 100 calls run one after
// another. Dividing by 100 turns a 1 ms clock step into 0.01 ms per call. The samples are sorted
// numerically and index 25 >> 1 = 12 is the middle one. Commands are timed before fetches, never
// at the same time, so neither slows the other.
constexpr const char* kRoundTripPage = R"html(<!doctype html><meta charset="utf-8"><script>
addEventListener("load", async () => {
  // The page clock is coarse (1 ms), so each sample is the mean of a batch of calls.
  const batches = 25, batch = 100;
  const time = async (step) => {
    const samples = [];
    for (let b = 0; b < batches; b++) {
      const start = performance.now();
      for (let i = 0; i < batch; i++) await step();
      samples.push((performance.now() - start) / batch);
    }
    samples.sort((a, b) => a - b);
    return samples[batches >> 1];
  };
  for (let i = 0; i < 200; i++) await __VELLACOR__.invoke("get_desktop_widget");
  const command = await time(() => __VELLACOR__.invoke("get_desktop_widget"));
  const file = await time(() => fetch("/ping.txt").then((r) => r.text()));
  // The figures come back through a command the window may call; the bench catches it.
  await __VELLACOR__.invoke("notify", { title: "bench", body: JSON.stringify({ command, file }) });
});
</script>)html";

// The size adds one to each task's length for its separating comma. The task texts are plain
// ASCII, so the string length equals the byte count. Eight saves run in turn and the first is
// dropped, which leaves seven samples with the median at index 3. The figure covers the whole call
// as the page sees it, including the passing of the value to the program.
constexpr const char* kSavePage = R"html(<!doctype html><meta charset="utf-8"><script>
addEventListener("load", async () => {
  // A workspace of 16 MiB in its compact form: tasks of about 512 bytes each.
  const tasks = [];
  let size = 0;
  for (let i = 0; size < 16 * 1024 * 1024; i++) {
    const task = {
      id: "task-" + i.toString(36).padStart(8, "0"),
      title: "Task number " + i + " " + "x".repeat(300),
      notes: "Notes " + "y".repeat(80),
      date: "2026-01-" + String((i % 28) + 1).padStart(2, "0"),
      done: i % 3 === 0,
      categoryId: "category-" + (i % 12),
    };
    size += JSON.stringify(task).length + 1;
    tasks.push(task);
  }
  const value = { version: 2, tasks, settings: { locale: "en" } };
  const samples = [];
  for (let i = 0; i < 8; i++) {
    const start = performance.now();
    await __VELLACOR__.invoke("write_workspace", { value });
    if (i > 0) samples.push(performance.now() - start);  // the first one creates the file
  }
  samples.sort((a, b) => a - b);
  const median = samples[samples.length >> 1];
  await __VELLACOR__.invoke("notify", { title: "bench", body: JSON.stringify({ median, size }) });
});
</script>)html";

// Loaded before the page's own scripts: reports the frame after the first task row of the
// today list is in the document.
constexpr const char* kFirstPaintProbe = R"js(
new MutationObserver((_, observer) => {
  if (!document.querySelector(".tw-row")) return;
  observer.disconnect();
  requestAnimationFrame(() => __VELLACOR__.invoke("notify", { title: "bench", body: "{}" }));
}).observe(document, { childList: true, subtree: true });
)js";

// Used both in the script tag put into the page and in the lookup that answers it, so the two
// cannot drift apart.
constexpr std::string_view kProbePath = "/bench-first-paint.js";

// The program's own files, its pages carrying the first-paint probe.
vellacor::shell::PageFiles with_first_paint_probe(vellacor::shell::PageFiles files) {
  // The wrapper owns the original lookup and asks it for everything except the probe's own path,
  // which is answered first.
  return [files = std::move(files)](std::string_view path) -> std::optional<ServedFile> {
    if (path == kProbePath) return ServedFile{kFirstPaintProbe, "text/javascript", {}};
    auto served = files(path);
    // A missing file and anything that is not HTML pass through untouched. The prefix test also
    // accepts a type with a charset after it.
    if (!served || !served->content_type.starts_with("text/html")) return served;
    auto head = served->bytes.find("<head>");
    // The tag goes straight after the six characters of "<head>", ahead of scripts that follow in
    // the page. A page without exactly that text is served without the probe, and then no figure
    // would arrive from it.
    if (head != std::string::npos) {
      served->bytes.insert(head + 6, "<script src=\"" + std::string(kProbePath) + "\"></script>");
    }
    return served;
  };
}

// The real-time clock counts from the epoch, so another process can subtract its own reading to
// get a duration. The LL factor keeps the product in 64 bits: 2 s and 5 ns give 2000000005.
long long now_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  // The three flags compare the same argument, so at most one is true. With no argument or an
  // unknown one, the last branch below runs the round trips.
  bool startup = argc > 1 && std::strcmp(argv[1], "startup") == 0;
  bool save = argc > 1 && std::strcmp(argv[1], "save") == 0;
  bool today = argc > 1 && std::strcmp(argv[1], "today") == 0;
  auto configuration = vellacor::build_configuration(vellacor::config::embedded_assets());
  vellacor::Program program(configuration.windows);
  auto callbacks = program.callbacks();
  auto files = vellacor::page_files(configuration);
  // The shell takes the callbacks in its constructor, yet the callbacks need the shell to end the
  // program. They capture this variable by reference and read it when called, so it must be set
  // before the shell runs.
  vellacor::shell::GtkShell* shell_ref = nullptr;

  if (today) {
    files = with_first_paint_probe(std::move(files));
    // The program's own dispatcher is copied before it is replaced, so the wrapper can still hand
    // calls on to it.
    auto dispatch = callbacks.command;
    callbacks.command = [dispatch, &shell_ref](vellacor::shell::Call call,
                                               vellacor::shell::Responder respond) {
      // The program may send real notifications in this mode, so the title is checked too. A call
      // without a title yields an empty text and goes to the program as usual.
      if (call.command != "notify" || call.args.value("title", "") != "bench") {
        return dispatch(std::move(call), std::move(respond));
      }
      std::printf("%lld\n%ld\n", now_ns(), vellacor::bench::resident_kib_with_children());
      // Output to a pipe is buffered in blocks, so it is flushed here for a waiting reader to get
      // the figures at once.
      std::fflush(stdout);
      respond(vellacor::shell::Payload{nlohmann::json(nullptr)});
      shell_ref->exit(0);
      return true;
    };
  } else if (startup) {
    // Here the real pages are served unchanged, and whichever command comes first marks the start.
    // The time is printed before the command is handed on, so its own work is not counted.
    auto dispatch = callbacks.command;
    callbacks.command = [dispatch, &shell_ref](vellacor::shell::Call call,
                                               vellacor::shell::Responder respond) {
      std::printf("%lld\n", now_ns());
      std::fflush(stdout);
      shell_ref->exit(0);
      return dispatch(std::move(call), std::move(respond));
    };
  } else {
    // The other two modes replace the program's files with a single test page and the tiny file it
    // fetches. Any other path is not found.
    files = [save](std::string_view path) -> std::optional<ServedFile> {
      if (path == "/") {
        return ServedFile{save ? kSavePage : kRoundTripPage, "text/html; charset=utf-8", {}};
      }
      // Four bytes of body make the fetch show the cost of the scheme itself rather than of moving
      // data.
      if (path == "/ping.txt") return ServedFile{"pong", "text/plain; charset=utf-8", {}};
      return std::nullopt;
    };
    auto dispatch = callbacks.command;
    callbacks.command = [dispatch, &shell_ref, save](vellacor::shell::Call call,
                                                     vellacor::shell::Responder respond) {
      // The commands being timed go through the program's real dispatcher. Only the closing
      // message with the figures is held back.
      if (call.command != "notify" || call.args.value("title", "") != "bench") {
        return dispatch(std::move(call), std::move(respond));
      }
      // The page sends its figures as JSON text inside the body, so they need a second parse. The
      // keys depend on the mode and must match those in the page scripts: median and size for a
      // save, command and file for round trips.
      auto figures = nlohmann::json::parse(call.args.value("body", "{}"));
      if (save) {
        double median = figures["median"], size = figures["size"];
        std::printf("save of a %.1f MiB workspace from the page (call to answer): median %.1f ms\n",
                    size / (1024 * 1024), median);
      } else {
        double command = figures["command"], file = figures["file"];
        std::printf(
            "small-command round trip in the real window: median %.3f ms, own-scheme fetch %.3f "
            "ms, ratio %.2f (aim <= 1 ms)\n",
            command, file, command / file);
      }
      std::fflush(stdout);
      respond(vellacor::shell::Payload{nlohmann::json(nullptr)});
      shell_ref->exit(0);
      return true;
    };
  }
  // The suffix keeps the bench's identifier apart from the program's own. Callbacks and files are
  // moved in here, so all wrapping must be done by this point.
  vellacor::shell::GtkShell shell(std::string(vellacor::config::kIdentifier) + ".bench",
                                  std::move(callbacks), std::move(files));
  // Set before run, because the callbacks follow this pointer as soon as the page sends a command.
  shell_ref = &shell;
  program.attach(shell);
  return shell.run();
}
