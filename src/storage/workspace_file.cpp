#include "storage/workspace_file.hpp"

#include <exception>
#include <string>

#include "storage/app_directory.hpp"
#include "storage/json_encoder.hpp"
#include "storage/json_reader.hpp"
#include "storage/json_validator.hpp"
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

// The stored file's text, checked without building the document: JSON that the native
// reader reads, and a workspace. Nothing when no file is stored.
Result<std::optional<std::string>> stored_workspace_text(const std::filesystem::path& path) {
  auto bytes = read_limited(path, kWorkspaceLimit);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return std::nullopt;
  const auto shape = scan_json_text(**bytes);
  if (!shape.valid) {
    return fail("Stored workspace is not valid JSON; the original file was preserved.");
  }
  if (!shape.version_two) return fail(kUnsupported);
  return std::move(*bytes);
}

}  // namespace

Result<std::optional<std::string>> read_workspace(StorageAccess& access) {
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto folder = app_directory();
  if (!folder) return fail(folder.error());
  return stored_workspace_text(*folder / kWorkspaceFile);
}

Result<void> write_workspace(StorageAccess& access, const nlohmann::json& value,
                             const FileOps& ops) {
  if (!is_workspace(value)) return fail(kUnsupported);
  std::string encoded;
  try {
    // Text that is not valid UTF-8 becomes U+FFFD, so one bad string cannot block every
    // later save. A value nested deeper than loading reads is never stored.
    encoded = encode_compact_json(value, kMaxJsonDepth);
  } catch (const std::exception&) {
    return fail("Workspace cannot be serialized.");
  }
  if (encoded.size() > kWorkspaceLimit) return fail("Workspace is too large.");

  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto folder = app_directory();
  if (!folder) return fail(folder.error());
  const auto path = *folder / kWorkspaceFile;
  if (auto stored = stored_workspace_text(path); !stored) return fail(stored.error());
  return atomic_write(path, encoded, ops);
}

}  // namespace vellacor::storage
