#include "widget/main_thread.hpp"

#include <chrono>
#include <future>
#include <memory>

#include "app/app.hpp"

namespace vellacor::widget {
namespace {

// How long a worker waits for the main loop before giving up on it.
constexpr std::chrono::seconds kMainLoopPatience{5};

}  // namespace

void run_on_main(App& app, std::function<void()> task) {
  if (app.shell.on_main_thread()) {
    task();
  } else {
    app.shell.post(std::move(task));
  }
}

bool ask_main(App& app, std::function<bool()> task) {
  if (app.shell.on_main_thread()) return task();
  auto answer = std::make_shared<std::promise<bool>>();
  auto future = answer->get_future();
  app.shell.post([answer, task = std::move(task)] { answer->set_value(task()); });
  return future.wait_for(kMainLoopPatience) == std::future_status::ready && future.get();
}

}  // namespace vellacor::widget
