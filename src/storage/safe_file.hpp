#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "storage/file_ops.hpp"

namespace vellacor::storage {

// The answer when a replacement is in place but the folder holding it could not be flushed:
// the new content may not survive a power loss, and the previous content is gone.
inline constexpr char kNotFlushedToDisk[] = "Changes were stored but could not be flushed to disk.";

// Reads a stored file whole: nothing when no file is stored, its bytes, or a sentence saying
// that the stored data was kept. A file larger than `limit` bytes, or one that is not a
// regular file, is refused.
Result<std::optional<std::string>> read_limited(const std::filesystem::path& path,
                                                std::uintmax_t limit);

// The staging file of a target: its extension replaced by `pending`, or `.pending` added.
std::filesystem::path staging_path(const std::filesystem::path& target);

// Replaces the file at `path` whole with `bytes`, which reach the disk before the file is
// renamed into place. On every error the previous content of `path` is untouched, except
// kNotFlushedToDisk, which reports that the new content is in place but not yet durable.
Result<void> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                          const FileOps& ops = system_file_ops());

}  // namespace vellacor::storage
