/*
 * Finds the row for a call and runs its body, at once for Sync or as a task of the shell for
 * Async, turning exceptions into an error answer both ways. An unknown name returns before
 * `respond` is used.
 */
#include "app/dispatcher.hpp"

#include <exception>
#include <memory>

#include "app/app.hpp"

namespace vellacor {
namespace {

// A body that throws still answers once, with a sentence instead of taking the process
// down.
shell::Answer run_guarded(App& app, const Command& command, const shell::Call& call) {
  try {
    return command.run(app, call);
  } catch (const std::exception&) {
    return fail("Command " + std::string(command.name) + " failed unexpectedly.");
  } catch (...) {
    return fail("Command " + std::string(command.name) + " failed unexpectedly.");
  }
}

}  // namespace

bool dispatch(App& app, std::span<const Command> table, shell::Call call,
              shell::Responder respond) {
  const Command* command = nullptr;
  for (const auto& row : table) {
    if (row.name == call.command) {
      command = &row;
      break;
    }
  }
  if (!command) return false;

  if (command->kind == CommandKind::Sync) {
    respond(run_guarded(app, *command, call));
    return true;
  }
  // The call moves to the heap because the task outlives this function's parameters. `app` and the
  // table row are only referred to, so both must outlive the task.
  auto owned = std::make_shared<shell::Call>(std::move(call));
  app.shell.spawn([&app, command, owned, respond = std::move(respond)] {
    respond(run_guarded(app, *command, *owned));
  });
  return true;
}

}  // namespace vellacor
