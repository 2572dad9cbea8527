#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "app/args.hpp"
#include "shell/shell.hpp"

namespace vellacor {

struct App;

// Synchronous commands run inside the dispatcher on the main thread; asynchronous ones on
// the shell's worker pool.
enum class CommandKind { Sync, Async };

struct Command {
  std::string_view name;
  CommandKind kind;
  // Decodes the call's arguments and runs the command's body.
  std::function<shell::Answer(App&, const shell::Call&)> run;
};

// Matches the call's name exactly against `table` and answers it exactly once through
// `respond`. Answers false, without replying, when no command has that name.
bool dispatch(App& app, std::span<const Command> table, shell::Call call, shell::Responder respond);

}  // namespace vellacor
