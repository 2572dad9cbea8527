#include "storage/workspace_file.hpp"

#include <exception>
#include <string>

#include "storage/app_directory.hpp"
#include "storage/safe_file.hpp"

namespace vellacor::storage {
namespace {

constexpr char kUnsupported[] = "Unsupported workspace format; stored data was preserved.";

// An object whose `version` is a JSON integer equal to 2 (2.0 and "2" are not).
bool is_workspace(const nlohmann::json& value) {
  if (!value.is_object()) return false;
  const auto version = value.find("version");
  return version != value.end() && version->is_number_integer() && *version == 2;
}

// Reads JSON text without building it, answering whether it is one value whose top level
// is an object with a member `version` that is the integer 2 (the last of repeated members
// counts, as when the text is loaded).
class WorkspaceShape final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool is_workspace() const { return top_level_object_ && version_is_two_; }

  bool null() override { return value(false); }
  bool boolean(bool) override { return value(false); }
  bool number_integer(number_integer_t number) override { return value(number == 2); }
  bool number_unsigned(number_unsigned_t number) override { return value(number == 2); }
  bool number_float(number_float_t, const string_t&) override { return value(false); }
  bool string(string_t&) override { return value(false); }
  bool binary(binary_t&) override { return value(false); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) top_level_object_ = true;
    return open();
  }
  bool key(string_t& name) override {
    version_key_ = depth_ == 1 && name == "version";
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool value(bool is_two) {
    if (version_key_) version_is_two_ = is_two;
    version_key_ = false;
    return true;
  }
  bool open() {
    value(false);
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool top_level_object_ = false;
  bool version_key_ = false;
  bool version_is_two_ = false;
};

// What `load_workspace` would answer of the stored file, without building the document:
// a save only needs to know that the stored file may be replaced.
Result<void> check_stored_workspace(const std::filesystem::path& path) {
  auto bytes = read_limited(path, kWorkspaceLimit);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return {};
  WorkspaceShape shape;
  if (!nlohmann::json::sax_parse(**bytes, &shape, nlohmann::json::input_format_t::json, false)) {
    return fail("Stored workspace is not valid JSON; the original file was preserved.");
  }
  if (!shape.is_workspace()) return fail(kUnsupported);
  return {};
}

}  // namespace

Result<std::optional<nlohmann::json>> load_workspace(const std::filesystem::path& path) {
  auto bytes = read_limited(path, kWorkspaceLimit);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return std::nullopt;
  auto value = nlohmann::json::parse(**bytes, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    return fail("Stored workspace is not valid JSON; the original file was preserved.");
  }
  if (!is_workspace(value)) return fail(kUnsupported);
  return value;
}

Result<nlohmann::json> read_workspace(StorageAccess& access) {
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto folder = app_directory();
  if (!folder) return fail(folder.error());
  auto stored = load_workspace(*folder / kWorkspaceFile);
  if (!stored) return fail(stored.error());
  return std::move(*stored).value_or(nullptr);
}

Result<void> write_workspace(StorageAccess& access, const nlohmann::json& value,
                             const FileOps& ops) {
  if (!is_workspace(value)) return fail(kUnsupported);
  std::string encoded;
  try {
    // Text that is not valid UTF-8 becomes U+FFFD, so one bad string cannot block every
    // later save.
    encoded = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    return fail("Workspace cannot be serialized.");
  }
  if (encoded.size() > kWorkspaceLimit) return fail("Workspace is too large.");

  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto folder = app_directory();
  if (!folder) return fail(folder.error());
  const auto path = *folder / kWorkspaceFile;
  if (auto stored = check_stored_workspace(path); !stored) return fail(stored.error());
  return atomic_write(path, encoded, ops);
}

}  // namespace vellacor::storage
