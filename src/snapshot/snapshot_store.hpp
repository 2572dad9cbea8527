#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/result.hpp"
#include "snapshot/snapshot_access.hpp"
#include "storage/file_ops.hpp"

namespace vellacor::snapshot {

// The legacy version-1 snapshot lives in the key-value file `companion-v1.json` of the data
// folder, as its member `snapshot`; the file's other members are kept as they are.
inline constexpr char kStoreFile[] = "companion-v1.json";
inline constexpr char kStagingFile[] = "companion-v1.pending.json";

// Nothing when no file is stored, the whole key-value map, or a sentence saying the stored
// data was kept. The map must hold an object named `snapshot`.
Result<std::optional<nlohmann::json>> read_store(const std::filesystem::path& path);

// Flushes the written staging file and renames it over the target, once.
Result<void> commit_pending(const std::filesystem::path& staging,
                            const std::filesystem::path& target,
                            const storage::FileOps& ops = storage::system_file_ops());

// Body of the command `read_snapshot`: the stored snapshot, or JSON null when none is.
Result<nlohmann::json> read_snapshot(SnapshotAccess& access);

// Body of the command `write_snapshot`. A damaged store is never overwritten.
Result<void> write_snapshot(SnapshotAccess& access, const nlohmann::json& value,
                            const storage::FileOps& ops = storage::system_file_ops());

}  // namespace vellacor::snapshot
