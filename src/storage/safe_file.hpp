#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "storage/file_ops.hpp"
#include "storage/posix_file.hpp"

namespace vellacor::storage {

// The answer when a replacement is in place but the folder holding it could not be flushed:
// the new content may not survive a power loss, and the previous content is gone.
inline constexpr char kNotFlushedToDisk[] = "Changes were stored but could not be flushed to disk.";

inline constexpr char kNotRead[] =
    "Stored data could not be read; the original file was preserved.";
inline constexpr char kInvalid[] =
    "Stored data is invalid or too large; the original file was preserved.";

// Reads a stored file whole: nothing when no file is stored, its bytes, or a sentence saying
// that the stored data was kept. A file larger than `limit` bytes, or one that is not a
// regular file, is refused.
Result<std::optional<std::string>> read_limited(const std::filesystem::path& path,
                                                std::uintmax_t limit);

// Opens a stored file for reading, with the checks of read_limited: nothing when no file is
// stored, the open file, or read_limited's sentences.
Result<std::optional<UniqueFd>> open_limited(const std::filesystem::path& path,
                                             std::uintmax_t limit);

// The staging file of a target: its extension replaced by `pending`, or `.pending` added.
std::filesystem::path staging_path(const std::filesystem::path& target);

// Replaces the file at `path` whole with `bytes`, which reach the disk before the file is
// renamed into place. On every error the previous content of `path` is untouched, except
// kNotFlushedToDisk, which reports that the new content is in place but not yet durable.
Result<void> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                          const FileOps& ops = system_file_ops());
// The same for content given in pieces, written one after another.
Result<void> atomic_write(const std::filesystem::path& path,
                          std::initializer_list<std::string_view> pieces,
                          const FileOps& ops = system_file_ops());
// The same for `head` followed by the first `length` bytes of the open file `source`, which
// the kernel copies without passing them through this process. Fails, as a write does, when
// `source` holds fewer bytes.
Result<void> atomic_write(const std::filesystem::path& path, std::string_view head, int source,
                          std::uint64_t length, const FileOps& ops = system_file_ops());

}  // namespace vellacor::storage
