/*
 * Assembles the windows, the assets and the page policy on a helper thread with a larger, fixed
 * stack size. The inputs and the outcome share one Job on the caller's stack: the helper fills in
 * `built` or sets `failed`, and the caller reads them only after the join. That order keeps the
 * Job alive long enough and makes a lock needless.
 */
#include "app/configuration.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "config/security_policy.hpp"

namespace vellacor {
namespace {

constexpr std::size_t kStackBytes = 8 * 1024 * 1024;

struct Job {
  config::AssetTable assets;
  std::vector<std::string> backend_origins;
  std::optional<Configuration> built;
  bool failed = false;
};

void* build_on_thread(void* data) {
  auto* job = static_cast<Job*>(data);
  pthread_setname_np(pthread_self(), "config-create");
  // An exception leaving a thread's start function would end the process through std::terminate,
  // so it becomes a flag that the caller turns into a message and an exit status.
  try {
    job->built = Configuration{
        .windows = {config::main_window()},
        .assets = job->assets,
        .page_policy =
            config::page_policy(config::PolicyKind::production, job->assets, job->backend_origins),
    };
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

Configuration build_configuration(config::AssetTable assets, const config::BackendConfig& backend) {
  Job job{assets, backend.origins(), std::nullopt, false};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackBytes);
  pthread_t thread;
  int created = pthread_create(&thread, &attributes, build_on_thread, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::abort();
  }
  pthread_join(thread, nullptr);
  if (job.failed || !job.built) {
    std::fprintf(stderr, "the generated configuration panicked during creation\n");
    std::exit(101);
  }
  return std::move(*job.built);
}

}  // namespace vellacor
