// Values nested far deeper than any call stack allows, sent to every command: each call is
// answered, and nothing deeper than the stored files may hold is ever stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/json_reader.hpp"
#include "support/headless_program.hpp"

namespace vellacor {
namespace {

using Json = nlohmann::json;

constexpr int kDeep = 100'000;

// Built from the inside out, so no recursion is needed to make it.
Json deep_value(bool objects, int depth = kDeep) {
  Json value = 1;
  for (int level = 0; level < depth; ++level) {
    value = objects ? Json{{"k", std::move(value)}} : Json::array({std::move(value)});
  }
  return value;
}

// Texts that let decoding reach later arguments; the deep value replaces one member.
const Json kPlainArguments = {{"ownerId", "guest"},
                              {"taskId", "t"},
                              {"id", "a"},
                              {"mimeType", "image/png"},
                              {"url", "https://example.com/"},
                              {"method", "GET"},
                              {"title", "t"},
                              {"body", "b"},
                              {"open", "o"},
                              {"quit", "q"},
                              {"tooltip", "t"},
                              {"locale", "en"},
                              {"page", "p"},
                              {"event", "e"}};

class DeepArguments : public ::testing::TestWithParam<bool> {
 protected:
  testing::TempDataHome home;
  testing::HeadlessProgram program;
};

// Each family of commands, with a member it reads as a value, an array, an object or a
// scalar; commands without arguments get the deep value as a member they ignore.
TEST_P(DeepArguments, EveryCommandFamilyAnswers) {
  ASSERT_TRUE(program.shell.start().has_value());
  const bool objects = GetParam();
  const std::pair<const char*, const char*> calls[] = {
      {"read_workspace", "value"},
      {"write_workspace", "value"},
      {"read_snapshot", "value"},
      {"write_snapshot", "value"},
      {"set_reminders", "reminders"},
      {"notify", "body"},
      {"list_attachments", "ownerId"},
      {"save_attachment", "bytes"},
      {"read_attachment", "id"},
      {"set_menu_labels", "labels"},
      {"set_tray_labels", "widget"},
      {"finish_close", "quit"},
      {"set_autostart", "enabled"},
      {"open_external", "url"},
      {"write_auth", "session"},
      {"speech_stop", "session"},
      {"publish_desktop_widget", "state"},
      {"desktop_widget_action", "action"},
      {"set_desktop_widget", "enabled"},
      {"write_own_ai_key", "key"},
      {"window_set_size", "width"},
      {"window_set_position", "x"},
      {"event_listen", "event"},
      {"fetch_open", "headers"},
      {"fetch_send", "rid"},
  };
  for (const auto& [command, member] : calls) {
    SCOPED_TRACE(command);
    Json args = kPlainArguments;
    args[member] = deep_value(objects);
    // Either kind of answer is fine; a crash ends the test run.
    auto answer = program.shell.invoke("main", command, std::move(args));
    if (answer) {
      EXPECT_TRUE(storage::nested_within(std::get<Json>(*answer)));
    }
  }
  // Nothing nested that deep reached a file.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(home.data_folder(), error)) {
    if (entry.is_regular_file()) {
      EXPECT_LT(entry.file_size(), 2u * kDeep) << entry.path();
    }
  }
}

TEST_P(DeepArguments, StoringCommandsRefuseWhatCouldNotBeReadBack) {
  ASSERT_TRUE(program.shell.start().has_value());
  const bool objects = GetParam();
  const struct {
    const char* command;
    const char* member;
    Json (*wrap)(Json);
    const char* refusal;
  } cases[] = {
      {"write_workspace", "value",
       [](Json deep) {
         return Json{{"version", 2}, {"d", std::move(deep)}};
       },
       "Workspace cannot be serialized."},
      {"write_snapshot", "value",
       [](Json deep) {
         return Json{{"d", std::move(deep)}};
       },
       "Changes are not a valid snapshot; stored data was preserved."},
      {"publish_desktop_widget", "state",
       [](Json deep) {
         return Json{{"d", std::move(deep)}};
       },
       "The widget summary is invalid or too large."},
  };
  for (const auto& c : cases) {
    for (int depth : {kDeep, static_cast<int>(storage::kMaxJsonDepth)}) {
      SCOPED_TRACE(std::string(c.command) + " at " + std::to_string(depth));
      auto answer =
          program.shell.invoke("main", c.command, {{c.member, c.wrap(deep_value(objects, depth))}});
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), c.refusal);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(home.data_folder() / "workspace-v2.json"));
  EXPECT_FALSE(std::filesystem::exists(home.data_folder() / "companion-v1.json"));

  // One level less is stored and read back whole.
  Json shallow = Json{{"version", 2}, {"d", deep_value(objects, storage::kMaxJsonDepth - 1)}};
  ASSERT_TRUE(program.shell.invoke("main", "write_workspace", {{"value", shallow}}));
  auto read = program.shell.invoke("main", "read_workspace");
  ASSERT_TRUE(read);
  EXPECT_EQ(std::get<Json>(*read), shallow);
}

INSTANTIATE_TEST_SUITE_P(ArraysAndObjects, DeepArguments, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Objects" : "Arrays"; });

}  // namespace
}  // namespace vellacor
