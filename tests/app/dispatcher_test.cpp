/*
 * Pins the command table and the answers a caller gets from the dispatcher: names, kinds, refusal
 * texts and the thread a command body runs on. The tests of real commands go through
 * `shell.invoke` of a headless program and compare the whole error text, so a change of wording
 * fails them. The threading test calls `dispatch` directly with a table of its own, which lets it
 * see threads and count replies. Where a temporary data home is used, it is declared before the
 * program and so outlives it.
 */
#include "app/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "app/app.hpp"
#include "app/commands.hpp"
#include "support/headless_program.hpp"

namespace vellacor {
namespace {

using shell::Call;
using Json = nlohmann::json;

// The kind of every command in the table; a command moved between the main thread and
// the workers changes what the page may assume about ordering.
TEST(AppDispatcher, TableHoldsEveryCommandWithItsKind) {
  const std::pair<std::string_view, CommandKind> expected[] = {
      {"read_workspace", CommandKind::Async},
      {"write_workspace", CommandKind::Async},
      {"read_snapshot", CommandKind::Sync},
      {"write_snapshot", CommandKind::Sync},
      {"set_reminders", CommandKind::Async},
      {"notify", CommandKind::Sync},
      {"list_attachments", CommandKind::Async},
      {"purge_attachments", CommandKind::Async},
      {"remove_attachment", CommandKind::Async},
      {"read_attachment", CommandKind::Async},
      {"save_attachment", CommandKind::Async},
      {"finish_close", CommandKind::Sync},
      {"set_window_buttons", CommandKind::Sync},
      {"set_menu_labels", CommandKind::Sync},
      {"set_tray_labels", CommandKind::Sync},
      {"get_autostart", CommandKind::Async},
      {"set_autostart", CommandKind::Async},
      {"open_external", CommandKind::Sync},
      {"read_auth", CommandKind::Async},
      {"write_auth", CommandKind::Async},
      {"start_oauth_loopback", CommandKind::Async},
      {"cancel_oauth_loopback", CommandKind::Sync},
      {"read_backend_config", CommandKind::Sync},
      {"apple_reauthorize", CommandKind::Async},
      {"speech_start", CommandKind::Async},
      {"speech_stop", CommandKind::Async},
      {"speech_cancel", CommandKind::Async},
      {"open_speech_settings", CommandKind::Sync},
      {"get_desktop_widget", CommandKind::Sync},
      {"set_desktop_widget", CommandKind::Async},
      {"read_desktop_widget", CommandKind::Sync},
      {"publish_desktop_widget", CommandKind::Sync},
      {"desktop_widget_action", CommandKind::Async},
      {"read_own_ai_key", CommandKind::Async},
      {"write_own_ai_key", CommandKind::Async},
  };
  // The names in `expected` are distinct, so equal sizes plus a successful lookup of each name
  // mean both lists hold the same commands. An added command fails on the count, a renamed one on
  // the lookup.
  auto table = command_table();
  ASSERT_EQ(table.size(), std::size(expected));
  for (auto [name, kind] : expected) {
    auto row = std::find_if(table.begin(), table.end(),
                            [name](const Command& command) { return command.name == name; });
    // Must stop the test here: the next line dereferences `row`, which would be the end iterator
    // for a missing name.
    ASSERT_NE(row, table.end()) << name;
    EXPECT_EQ(row->kind, kind) << name;
  }
}

// One call and the complete error text it must produce.
struct ArgumentCase {
  const char* command;
  Json args;
  const char* error;
};

TEST(AppDispatcher, RejectsArgumentsThatDoNotDecode) {
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  // The cases separate a missing key from a key with an unusable value, and a wrong type from a
  // wrong range: for `speech_stop`, -1 is an integer outside u64 and so an invalid value, while
  // 1.5 is an invalid type. A null `body` counts as present with the wrong type, not as missing.
  const ArgumentCase cases[] = {
      {"finish_close", Json::object(),
       "invalid args `quit` for command `finish_close`: command finish_close missing required "
       "key quit"},
      {"set_window_buttons",
       {{"visible", "yes"}},
       "invalid args `visible` for command `set_window_buttons`: invalid type: string \"yes\", "
       "expected a boolean"},
      {"write_workspace", Json::object(),
       "invalid args `value` for command `write_workspace`: command write_workspace missing "
       "required key value"},
      {"speech_stop",
       {{"session", -1}},
       "invalid args `session` for command `speech_stop`: invalid value: integer `-1`, expected "
       "u64"},
      {"speech_stop",
       {{"session", 1.5}},
       "invalid args `session` for command `speech_stop`: invalid type: floating point `1.5`, "
       "expected u64"},
      {"set_menu_labels",
       {{"labels", Json::array()}},
       "invalid args `labels` for command `set_menu_labels`: invalid type: sequence, expected a "
       "map"},
      {"notify",
       {{"title", "t"}, {"body", nullptr}},
       "invalid args `body` for command `notify`: invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto answer = program.shell.invoke("main", c.command, c.args);
    ASSERT_FALSE(answer) << c.command;
    EXPECT_EQ(answer.error(), c.error);
  }
}

TEST(AppDispatcher, NamesMatchExactly) {
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  // Changed case, a trailing space, an added suffix and the empty name all miss. The name is
  // echoed unchanged, so the empty one gives two spaces in a row in the error.
  for (const char* name : {"Notify", "notify ", "read_workspace2", "", "READ_WORKSPACE"}) {
    auto answer = program.shell.invoke("main", name);
    ASSERT_FALSE(answer) << name;
    EXPECT_EQ(answer.error(), "Command " + std::string(name) + " not found");
  }
}

TEST(AppDispatcher, IgnoresExtraMembersAndAcceptsAbsentOptionals) {
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  // The data home is new and holds no workspace, so a successful read answers JSON null. The
  // unknown member `unused` does not disturb decoding.
  auto read = program.shell.invoke("main", "read_workspace", {{"unused", 1}});
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(std::get<Json>(*read), nullptr);
  // `widget` may be null here, in contrast to the null `body` that `notify` refuses.
  auto labels =
      program.shell.invoke("main", "set_tray_labels",
                           {{"open", "o"}, {"quit", "q"}, {"tooltip", "t"}, {"widget", nullptr}});
  ASSERT_TRUE(labels) << labels.error();
}

// A table of probes shows where each kind runs and that a throwing body answers once.
TEST(AppDispatcher, RunsSyncOnMainThreadAsyncOnWorkerAndAnswersThrowsOnce) {
  testing::HeadlessProgram program;
  // Written by the probe bodies and compared only after `run` has received their answer. A default
  // id stands for no thread, so the inequality for the async probe would also hold if its body
  // never ran; the check of its answer, 2, rules that out.
  std::thread::id sync_thread, async_thread;
  const Command probes[] = {
      {"sync_probe", CommandKind::Sync,
       [&](App&, const Call&) -> shell::Answer {
         sync_thread = std::this_thread::get_id();
         return shell::Payload{Json(1)};
       }},
      {"async_probe", CommandKind::Async,
       [&](App&, const Call&) -> shell::Answer {
         async_thread = std::this_thread::get_id();
         return shell::Payload{Json(2)};
       }},
      {"throwing_probe", CommandKind::Async,
       [](App&, const Call&) -> shell::Answer { throw std::runtime_error("boom"); }},
  };
  // Sends one probe call and pumps the shell until its answer arrives, so sync and async commands
  // can be tested the same way.
  auto run = [&](const char* name) {
    std::atomic<int> replies = 0;
    std::optional<shell::Answer> answer;
    bool handled = dispatch(program.program.app(), probes, Call{name, Json::object(), {}, "main"},
                            [&](shell::Answer a) {
                              // The reply may come from a worker thread. It therefore only raises
                              // an atomic counter and posts the answer, which is stored while the
                              // test pumps and not at the same time as the predicate reads
                              // `answer`.
                              ++replies;
                              program.shell.post([&, a = std::move(a)] { answer = a; });
                            });
    EXPECT_TRUE(handled);
    program.shell.pump_until([&] { return answer.has_value(); }, std::chrono::seconds(10));
    // Runs whatever is still queued before the count is checked; posted callbacks refer to the
    // locals of this lambda and must not outlive it.
    program.shell.pump();
    EXPECT_EQ(replies, 1) << name;
    return *answer;
  };
  EXPECT_EQ(std::get<Json>(*run("sync_probe")), 1);
  EXPECT_EQ(sync_thread, std::this_thread::get_id());
  EXPECT_EQ(std::get<Json>(*run("async_probe")), 2);
  EXPECT_NE(async_thread, std::this_thread::get_id());
  // The exception's own text, "boom", does not reach the caller; the answer names only the
  // command.
  auto thrown = run("throwing_probe");
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error(), "Command throwing_probe failed unexpectedly.");
}

TEST(AppDispatcher, CommandsWithoutAPlatformTargetNeverReportSuccess) {
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // These arguments decode, so the expected answers are the short codes of the commands and not
  // `invalid args` texts. `speech_start` has two of them: zh-TW is answered with `language`, while
  // en-US with a mode gets `unavailable`.
  const Case cases[] = {
      {"apple_reauthorize", Json::object(), "unavailable"},
      {"speech_start", {{"locale", "zh-TW"}}, "language"},
      {"speech_start", {{"locale", "en-US"}, {"mode", "Online"}}, "unavailable"},
      {"speech_stop", {{"session", 1u}}, "unavailable"},
      {"open_speech_settings", {{"page", "privacy"}}, "unavailable"},
  };
  for (const auto& c : cases) {
    auto answer = program.shell.invoke("main", c.command, c.args);
    ASSERT_FALSE(answer) << c.command;
    EXPECT_EQ(answer.error(), c.error);
  }
}

}  // namespace
}  // namespace vellacor
