/*
 * Exercises what the main window offers its page: alert and confirm panels, and saving blob
 * downloads, along with creating the window from its configuration. In the download tests,
 * page_download asks the save panel for a file and answers with a staging path, or with nothing
 * when the download is refused. The test then plays the web engine by writing bytes to that path
 * and calling finish_download, which moves or discards the staging file and sends one finished
 * event. Panel answers are queued before the call that uses them.
 */
#include "desktop/main_window.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "desktop/desktop_fixture.hpp"
#include "desktop/downloads.hpp"

namespace vellacor::desktop {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class DesktopPanels : public testing::DesktopTest {};

TEST_F(DesktopPanels, AlertAndConfirmUseTheCurrentButtonLabels) {
  // Answers are used in order, and the alert takes one too: it uses up true, which leaves false
  // for the first confirm.
  shell().answer_panels({true, false});
  shell().page_alert("main", "Saved.");
  EXPECT_EQ(shell().page_confirm("main", "Delete?"), false);
  ASSERT_TRUE(
      invoke("set_menu_labels", {{"labels", {{"ok", "\u597d"}, {"cancel", "\u53d6\u6d88"}}}}));
  EXPECT_EQ(shell().page_confirm("main", "\u522a\u9664\uff1f"),
            true);  // nothing queued: the first button

  // Panels are recorded with the labels they were shown with, so the first two keep the default
  // labels although the labels changed before this list is read.
  auto panels = shell().panels();
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[0].message, "Saved.");
  EXPECT_EQ(panels[0].buttons, (std::vector<std::string>{"OK"}));
  EXPECT_EQ(panels[1].buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(panels[2].buttons, (std::vector<std::string>{"\u597d", "\u53d6\u6d88"}));
}

// A plain TEST without the fixture, so the shell is never started here and create_main_window is
// called directly.
TEST(DesktopMainWindow, ConfigurationWithoutMainFails) {
  testing::TempDataHome home;
  testing::HeadlessProgram run;
  config::WindowDefinition other = config::main_window();
  // Only the label differs from the real definition, so the missing label is what makes the
  // creation fail.
  other.label = "other";
  const config::WindowDefinition windows[] = {other};
  auto created = create_main_window(run.program.app(), windows);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(), "window not found");
}

class DesktopDownloads : public testing::DesktopTest {
 protected:
  // The base SetUp starts the shell, and overriding it without this call would leave the tests
  // with no main window.
  void SetUp() override {
    testing::DesktopTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "vellacor-downloads-XXXXXX");
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Returns the payloads of all finished events since the test began, oldest first. A test that
  // runs several rounds must skip the earlier ones itself.
  std::vector<Json> finished_payloads() {
    std::vector<Json> payloads;
    for (auto& event : events_named(kDownloadFinishedEvent)) {
      EXPECT_EQ(event.label, "");
      payloads.push_back(event.payload);
    }
    return payloads;
  }

  fs::path folder_;
  const std::string blob_ = "blob:vellacor://localhost/4f1c";
};

TEST_F(DesktopDownloads, OnlyBlobDownloadsAreOffered) {
  // The last address shows that the scheme is matched in lower case only. The empty proposal list
  // afterwards proves that these downloads are turned down before a save panel opens.
  for (const char* url : {"https://vellacor.app/file.zip", "vellacor://localhost/index.html",
                          "data:text/plain,hi", "BLOB:x"}) {
    EXPECT_FALSE(shell().page_download("main", url, (folder_ / "f").string())) << url;
  }
  EXPECT_TRUE(shell().save_proposals().empty());
  EXPECT_TRUE(finished_payloads().empty());
}

TEST_F(DesktopDownloads, CancellingTheSavePanelSavesNothing) {
  // A null answer stands for the user closing the panel without choosing a file.
  shell().answer_save_panels({std::nullopt});
  EXPECT_FALSE(shell().page_download("main", blob_, (folder_ / "tasks.json").string()));
  EXPECT_EQ(shell().save_proposals(),
            (std::vector<std::string>{(folder_ / "tasks.json").string()}));
  // No staging path was handed out, so a finish for a made-up one matches no running download and
  // must send no event.
  shell().finish_download("main", (folder_ / ".tasks.json.1.download").string(), true);
  EXPECT_TRUE(finished_payloads().empty());
}

TEST_F(DesktopDownloads, ACompletedDownloadReplacesTheChosenFile) {
  auto chosen = folder_ / "tasks.json";
  write(chosen, "old");
  shell().answer_save_panels({chosen.string()});
  // The proposed name differs from the chosen one on purpose: the event below must report
  // tasks.json, the user's choice, and not proposed.json.
  auto destination = shell().page_download("main", blob_, (folder_ / "proposed.json").string());
  ASSERT_TRUE(destination);
  EXPECT_EQ(read(chosen), "old");  // untouched while the download runs
  write(*destination, "new content");
  shell().finish_download("main", *destination, true);
  EXPECT_EQ(read(chosen), "new content");
  EXPECT_FALSE(fs::exists(*destination));
  EXPECT_EQ(finished_payloads(), (std::vector<Json>{{{"name", "tasks.json"}, {"success", true}}}));
  // A second finish of the same download is not ours any more.
  shell().finish_download("main", *destination, true);
  EXPECT_EQ(finished_payloads().size(), 1u);
}

TEST_F(DesktopDownloads, AFailedDownloadKeepsTheExistingFile) {
  auto chosen = folder_ / "tasks.csv";
  write(chosen, "precious");
  shell().answer_save_panels({chosen.string()});
  auto destination = shell().page_download("main", blob_, chosen.string());
  ASSERT_TRUE(destination);
  // The partial content goes to the staging file only. A failed end deletes that file and still
  // sends an event, with success false, so the page learns of it.
  write(*destination, "half");
  shell().finish_download("main", *destination, false);
  EXPECT_EQ(read(chosen), "precious");
  EXPECT_FALSE(fs::exists(*destination));
  EXPECT_EQ(finished_payloads(), (std::vector<Json>{{{"name", "tasks.csv"}, {"success", false}}}));
}

TEST_F(DesktopDownloads, AFolderIsNeverTheDestination) {
  auto chosen = folder_ / "exports";
  fs::create_directory(chosen);
  // A file inside the folder shows that the folder was neither replaced nor emptied.
  write(chosen / "inside.txt", "kept");
  shell().answer_save_panels({chosen.string()});
  EXPECT_FALSE(shell().page_download("main", blob_, chosen.string()));
  EXPECT_EQ(read(chosen / "inside.txt"), "kept");
  shell().finish_download("main", (folder_ / ".exports.1.download").string(), true);
  EXPECT_TRUE(finished_payloads().empty());
}

TEST_F(DesktopDownloads, AFileNameThatIsNotUtf8IsReplaced) {
  // The byte 0xff never occurs in valid UTF-8, and JSON text has to be UTF-8, so the event carries
  // U+FFFD in its place.
  auto chosen = folder_ / "t\xff.json";
  shell().answer_save_panels({chosen.string()});
  auto destination = shell().page_download("main", blob_, chosen.string());
  ASSERT_TRUE(destination);
  write(*destination, "x");
  shell().finish_download("main", *destination, true);
  EXPECT_EQ(finished_payloads(),
            (std::vector<Json>{{{"name", "t\uFFFD.json"}, {"success", true}}}));
}

// The page may export the same blob twice before either ends, even to the same file: each
// download writes its own staging file, and each end moves its own file and is told.
TEST_F(DesktopDownloads, TwoDownloadsOfOneBlobAtOnceEachFinish) {
  struct Case {
    const char* name;
    const char* first_path;
    const char* second_path;
    bool first_ok;
  };
  const Case cases[] = {
      {"two files", "a.json", "b.json", true},
      {"one file, both succeed", "same.json", "same.json", true},
      {"one file, the first fails", "same.json", "same.json", false},
  };
  for (const auto& [name, first_path, second_path, first_ok] : cases) {
    SCOPED_TRACE(name);
    // Events pile up over the rounds: each sends two, so the rounds start at 0, 2 and 4. The
    // comparison at the end looks only at those after this mark.
    const auto told_before = finished_payloads().size();
    const auto first = folder_ / first_path;
    const auto second = folder_ / second_path;
    // same.json is left over from the second round and would otherwise be there before the third
    // starts.
    fs::remove(first);
    fs::remove(second);
    // One answer for each download, used in the order of the two calls below.
    shell().answer_save_panels({first.string(), second.string()});
    auto one = shell().page_download("main", blob_, first.string());
    auto two = shell().page_download("main", blob_, second.string());
    ASSERT_TRUE(one && two);
    // The staging paths must differ even when both downloads have the same target, or the second
    // would overwrite the bytes of the first.
    EXPECT_NE(*one, *two);
    write(*one, "first");
    write(*two, "second");
    shell().finish_download("main", *one, first_ok);
    shell().finish_download("main", *two, true);
    // With a shared target the end that comes last wins: "first" is moved into place and then
    // replaced by "second". That is why the first file is checked only when the paths differ.
    EXPECT_EQ(read(second), "second");
    if (first != second) {
      EXPECT_EQ(read(first), "first");
    }
    EXPECT_FALSE(fs::exists(*one));
    EXPECT_FALSE(fs::exists(*two));
    const auto told = finished_payloads();
    // Events come in the order of the finish calls, and a failed first download is reported as
    // well as the successful second.
    EXPECT_EQ(
        std::vector<Json>(told.begin() + static_cast<std::ptrdiff_t>(told_before), told.end()),
        (std::vector<Json>{{{"name", first.filename().string()}, {"success", first_ok}},
                           {{"name", second.filename().string()}, {"success", true}}}));
  }
}

}  // namespace
}  // namespace vellacor::desktop
