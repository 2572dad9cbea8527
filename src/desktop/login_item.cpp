#include "desktop/login_item.hpp"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "config/identity.hpp"
#include "storage/safe_file.hpp"

namespace vellacor::desktop {
namespace {

constexpr char kReadError[] = "Startup setting could not be read.";
constexpr char kChangeError[] = "Startup setting could not be changed.";
// The argument the autostart entry gives the program. The program has no options of its
// own; only this layer looks for it.
constexpr char kLoginMarker[] = "--vellacor-login-item";
// The program's executable; the developer tool is built beside it.
constexpr char kProgramFile[] = "vellacor";

std::mutex& switching() {
  static std::mutex lock;
  return lock;
}

// Quotes one argument of an Exec line, then escapes it for the desktop file's string type.
std::string exec_argument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '%') {
      escaped += "%%";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Hidden=true, or GNOME's own switch set to false, turns an entry off.
bool switched_on(GKeyFile* entry) {
  constexpr char kGroup[] = "Desktop Entry";
  auto flag = [&](const char* key, bool fallback) {
    GError* error = nullptr;
    gboolean value = g_key_file_get_boolean(entry, kGroup, key, &error);
    if (error) {
      g_error_free(error);
      return fallback;
    }
    return value != FALSE;
  };
  return !flag("Hidden", false) && flag("X-GNOME-Autostart-enabled", true);
}

}  // namespace

std::filesystem::path autostart_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path home = config && *config == '/'
                                   ? std::filesystem::path(config)
                                   : std::filesystem::path(g_get_home_dir()) / ".config";
  return home / "autostart" / (std::string(config::kIdentifier) + ".desktop");
}

std::string autostart_entry(const std::filesystem::path& executable) {
  std::ostringstream entry;
  entry << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << config::kProductName << "\n"
        << "Comment=" << config::kDescription << "\n"
        << "Exec=" << exec_argument(executable.string()) << " " << kLoginMarker << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
  return entry.str();
}

Result<bool> get_autostart() {
  std::error_code error;
  auto path = autostart_path();
  if (!std::filesystem::exists(path, error)) {
    if (error) return fail(kReadError);
    return false;
  }
  GKeyFile* entry = g_key_file_new();
  GError* problem = nullptr;
  bool loaded = g_key_file_load_from_file(entry, path.c_str(), G_KEY_FILE_NONE, &problem);
  bool unreadable = !loaded && problem && problem->domain == G_FILE_ERROR;
  if (problem) g_error_free(problem);
  bool on = loaded && switched_on(entry);
  g_key_file_free(entry);
  if (unreadable) return fail(kReadError);
  return on;
}

Result<std::filesystem::path> program_executable() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail(kChangeError);
  if (self.filename() == kProgramFile) return self;
  auto beside = self.parent_path() / kProgramFile;
  if (!std::filesystem::is_regular_file(beside, error) || ::access(beside.c_str(), X_OK) != 0) {
    return fail(kChangeError);
  }
  return beside;
}

Result<void> set_autostart(bool enabled) {
  if (!enabled) return set_autostart(false, {});
  auto program = program_executable();
  if (!program) return fail(program.error());
  return set_autostart(true, *program);
}

Result<void> set_autostart(bool enabled, const std::filesystem::path& program) {
  std::lock_guard hold(switching());
  auto path = autostart_path();
  std::error_code error;
  if (!enabled) {
    if (auto current = get_autostart(); current && !*current) return {};
    std::filesystem::remove(path, error);
    return error ? fail(kChangeError) : Result<void>{};
  }
  // An entry that starts anything but this program, or is switched off, is written anew.
  const std::string entry = autostart_entry(program);
  if (auto stored = storage::read_limited(path, entry.size()); stored && *stored == entry) {
    return {};
  }
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return fail(kChangeError);
  auto written = storage::atomic_write(path, entry);
  // An entry in place but not yet flushed to disk is in place all the same.
  if (!written && written.error() != storage::kNotFlushedToDisk) return fail(kChangeError);
  return {};
}

bool launched_as_login_item() {
  std::ifstream command_line("/proc/self/cmdline", std::ios::binary);
  std::string argument;
  std::getline(command_line, argument, '\0');  // the program itself
  while (std::getline(command_line, argument, '\0')) {
    if (argument == kLoginMarker) return true;
  }
  return false;
}

}  // namespace vellacor::desktop
