#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/result.hpp"
#include "storage/file_ops.hpp"
#include "storage/storage_access.hpp"

namespace vellacor::storage {

// The workspace document is the front end's; the native side checks only that it is an
// object whose `version` is the integer 2, and keeps it in `workspace-v2.json`, compact,
// with the members of every object in ascending byte order of their keys.
inline constexpr char kWorkspaceFile[] = "workspace-v2.json";
inline constexpr std::uintmax_t kWorkspaceLimit = 67'108'864;  // bytes, read and written

// Body of the command `read_workspace`: nothing stored, the stored workspace's text as it is
// in the file, or a sentence saying the stored data was kept. The text is checked without
// building the document: it is JSON that the native reader reads, and a workspace.
Result<std::optional<std::string>> read_workspace(StorageAccess& access);

// Body of the command `write_workspace`. A stored file that cannot be loaded is never
// overwritten: its error is the answer.
Result<void> write_workspace(StorageAccess& access, const nlohmann::json& value,
                             const FileOps& ops = system_file_ops());

}  // namespace vellacor::storage
