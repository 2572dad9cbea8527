/*
 * Keeps the snapshot as one member of a JSON map on disk and replaces that file whole, not in
 * place. A write reads the stored map, sets the member, saves the map to the staging file and
 * passes it to commit_pending, which flushes, renames and syncs the folder in that order.
 * read_snapshot and write_snapshot hold the access lock throughout; read_store and commit_pending
 * take none themselves.
 */
#include "snapshot/snapshot_store.hpp"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "storage/app_directory.hpp"
#include "storage/json_reader.hpp"
#include "storage/posix_file.hpp"
#include "storage/safe_file.hpp"

namespace vellacor::snapshot {
namespace {

using storage::UniqueFd;

// Writes the whole map, pretty-printed, to the staging file, creating the data folder when
// it is missing.
bool save_staging(const std::filesystem::path& staging, const nlohmann::json& map,
                  const storage::FileOps& ops) {
  // Invalid UTF-8 in a string is written as the replacement character; the default handler would
  // throw instead.
  const auto text = map.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!storage::create_folder(staging.parent_path(), ops)) return false;
  UniqueFd fd = storage::create_private(staging);
  return fd && storage::write_all(fd.get(), text);
}

}  // namespace

Result<std::optional<nlohmann::json>> read_store(const std::filesystem::path& path) {
  std::string bytes;
  // Only a missing file counts as nothing stored. Any other error stops here, so that a write
  // cannot take an unreadable file for an empty one.
  if (const int error = storage::read_whole(path, bytes); error == ENOENT) {
    return std::nullopt;
  } else if (error != 0) {
    return fail("Stored data could not be read; the original file was preserved.");
  }
  auto map = storage::read_json(bytes);
  if (!map || !map->is_object()) {
    return fail("Stored data is not valid JSON; the original file was preserved.");
  }
  const auto snapshot = map->find("snapshot");
  if (snapshot == map->end() || !snapshot->is_object()) {
    return fail("Stored data has no valid snapshot; the original file was preserved.");
  }
  // The whole map is returned, not just the snapshot, because write_snapshot must put the other
  // members back.
  return std::move(*map);
}

Result<void> commit_pending(const std::filesystem::path& staging,
                            const std::filesystem::path& target, const storage::FileOps& ops) {
  {
    // save_staging has closed its descriptor, so the file is opened again to be flushed.
    // O_NOFOLLOW makes the open fail if the staging name is a symbolic link.
    UniqueFd fd(::open(staging.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd || ops.sync_file(fd.get()) != 0) {
      return fail("Changes could not be flushed; the previous file was preserved.");
    }
  }
  // The rename comes after the flush; the other way round, a crash could leave the target name on
  // incomplete contents.
  if (ops.rename(staging.c_str(), target.c_str()) != 0) {
    return fail("Changes could not replace stored data; the previous file was preserved.");
  }
  // The target already holds the new map here, so this failure means only that the rename may not
  // survive a crash, not that the old file was kept.
  if (!storage::sync_folder(target.parent_path(), ops)) return fail(storage::kNotFlushedToDisk);
  return {};
}

Result<nlohmann::json> read_snapshot(SnapshotAccess& access) {
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto folder = storage::app_directory();
  if (!folder) return fail(folder.error());
  auto stored = read_store(*folder / kStoreFile);
  if (!stored) return fail(stored.error());
  if (!*stored) return nullptr;
  return std::move((**stored)["snapshot"]);
}

Result<void> write_snapshot(SnapshotAccess& access, const nlohmann::json& value,
                            const storage::FileOps& ops) {
  // The stored map holds the snapshot one level down; deeper than it can be read back, the
  // snapshot is not stored.
  if (!value.is_object() || !storage::nested_within(value, storage::kMaxJsonDepth - 1)) {
    return fail("Changes are not a valid snapshot; stored data was preserved.");
  }
  // Held from the read to the rename, so two writes cannot both start from the same old map.
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto folder = storage::app_directory();
  if (!folder) return fail(folder.error());
  const auto target = *folder / kStoreFile;
  const auto staging = *folder / kStagingFile;

  auto stored = read_store(target);
  if (!stored) return fail(stored.error());
  // With no file stored yet, the map starts as an empty object.
  auto map = std::move(*stored).value_or(nlohmann::json::object());
  map["snapshot"] = value;
  if (!save_staging(staging, map, ops)) {
    return fail("Changes could not be saved; the previous file was preserved.");
  }
  return commit_pending(staging, target, ops);
}

}  // namespace vellacor::snapshot
