/*
 * Carries out the saving, reading, removing, listing and purging of attachments on top of the
 * header checks. Commands for one attachment go through locate, which hands back the file's path
 * together with the lock hold. Listing and purging go through scan_owner_files, which walks the
 * folder and passes each proven file to a callback. In both paths the hold is a local of the
 * running function, so it covers the file work up to the return. A failure is passed up as the
 * sentence it came with.
 */
#include "attachments/attachment_store.hpp"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "attachments/attachment_file.hpp"
#include "attachments/content_type.hpp"
#include "attachments/identifiers.hpp"
#include "attachments/record_json.hpp"
#include "storage/app_directory.hpp"
#include "storage/safe_file.hpp"

namespace vellacor::attachments {
namespace {

constexpr char kUnsupported[] = "Attachment type or size is unsupported (maximum 20 MB).";
constexpr char kUnavailable[] = "Attachment is unavailable on this computer.";
constexpr char kInvalidOwner[] = "Invalid attachment owner.";
constexpr char kFolderUnreadable[] = "Attachment folder could not be read.";
constexpr char kUninspectable[] = "Attachment file could not be inspected.";

// unique_ptr does not call its deleter for a null pointer, so a failed opendir needs no case here.
struct CloseDir {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder, path and lock of one attachment, in the order every per-attachment command
// takes them.
struct Located {
  std::filesystem::path path;
  // Kept beside the path so that the hold lives as long as the caller's Located; the caller must
  // keep that object until its file work is done.
  storage::AccessLock::Hold hold;
};

Result<Located> locate(storage::StorageAccess& access, std::string_view owner_id,
                       std::string_view task_id, std::string_view id) {
  auto folder = storage::app_directory();
  if (!folder) return fail(folder.error());
  // The ids are checked before the lock is taken, so a call with an invalid id is refused without
  // touching the lock.
  auto path = attachment_path(*folder, owner_id, task_id, id);
  if (!path) return fail(path.error());
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  return Located{std::move(*path), std::move(*hold)};
}

using OwnedFile =
    std::function<Result<void>(int folder_fd, const char* name, const AttachmentHeader& header)>;

// Walks `attachments-v1` under the lock and hands every file of `owner_id` to `visit`. A
// purge (`accept_pending`) also takes the owner's staging files and stops at a file it
// cannot read; a listing skips such a file. A missing folder holds nothing.
Result<void> scan_owner_files(storage::StorageAccess& access, std::string_view owner_id,
                              bool accept_pending, const OwnedFile& visit) {
  // Unlike in locate, the lock comes first here: when the lock cannot be taken and the owner id is
  // invalid too, the lock's error is the answer.
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto data_folder = storage::app_directory();
  if (!data_folder) return fail(data_folder.error());
  if (!valid_identifier(owner_id)) return fail(kInvalidOwner);

  const auto folder = *data_folder / kAttachmentFolder;
  std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
  if (!dir) {
    if (errno == ENOENT) return {};
    return fail(kFolderUnreadable);
  }
  for (;;) {
    // readdir answers null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call because the work on the previous entry may have set it.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) return fail(kFolderUnreadable);
      return {};
    }
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    auto test =
        test_owner_file(::dirfd(dir.get()), entry->d_name, entry->d_type, owner_id, accept_pending);
    switch (test.outcome) {
      // An entry whose type cannot be found out ends a listing as well as a purge.
      case OwnerFileTest::TypeUnknown:
        return fail(kUninspectable);
      case OwnerFileTest::Unreadable:
        // The file may belong to the owner, so a purge that went on would report success with data
        // left behind.
        if (accept_pending) return fail("Attachment ownership could not be read.");
        continue;
      case OwnerFileTest::NotOwned:
        continue;
      case OwnerFileTest::Owned:
        // The descriptor still belongs to `dir`, so a visitor must not close it. A visitor's
        // failure ends the walk; what it did to earlier files stays done.
        if (auto visited = visit(::dirfd(dir.get()), entry->d_name, test.header); !visited) {
          return visited;
        }
        continue;
    }
  }
}

}  // namespace

Result<nlohmann::json> save_attachment(storage::StorageAccess& access, std::string_view owner_id,
                                       std::string_view task_id, std::string_view id,
                                       std::string_view mime_type, std::string_view content,
                                       int content_file) {
  // The canonical form is what gets stored and compared, so saving as "Image/PNG; x=1" and again
  // as "image/png" counts as the same type.
  const std::string mime = canonical_mime(mime_type);
  // Content of exactly 20,971,520 bytes is still accepted, empty content is not.
  if (content.empty() || content.size() > kContentLimit || !valid_mime(mime)) {
    return fail(kUnsupported);
  }
  auto located = locate(access, owner_id, task_id, id);
  if (!located) return fail(located.error());

  // The whole file is loaded because a repeated save compares every byte. A damaged or foreign
  // file returns its error here, before the write could replace it.
  auto stored = load_attachment(located->path, owner_id, task_id, id);
  if (!stored) return fail(stored.error());
  if (*stored) {
    const auto& existing = **stored;
    if (existing.content() != content || existing.header.descriptor.mime_type != mime) {
      return fail("Attachment ID already exists with different content.");
    }
    return descriptor_json(existing.header.descriptor);
  }

  const AttachmentHeader header{
      std::string(owner_id), std::string(task_id), {std::string(id), mime, content.size()}};
  // The line fits the header window: a valid id has at most 240 bytes and no control character or
  // backslash, so a quote, escaped to two characters, is the worst case. Three such ids take 1,440
  // characters, and the rest of the line about 100.
  const std::string line = encode_header(header) + "\n";
  // Both forms write the same bytes, the header line and then the content; with a descriptor the
  // content is taken from that file.
  auto written = content_file < 0
                     ? storage::atomic_write(located->path, {line, content})
                     : storage::atomic_write(located->path, line, content_file, content.size());
  if (!written) return fail(written.error());
  return descriptor_json(header.descriptor);
}

Result<shell::SealedBytes> read_attachment(storage::StorageAccess& access,
                                           std::string_view owner_id, std::string_view task_id,
                                           std::string_view id) {
  auto located = locate(access, owner_id, task_id, id);
  if (!located) return fail(located.error());
  auto opened = open_attachment(located->path, owner_id, task_id, id);
  if (!opened) return fail(opened.error());
  if (!*opened) return fail(kUnavailable);

  // The content goes from the stored file to the answer's memory file inside the kernel.
  const auto& [header, file, content_start] = **opened;
  // open_attachment has already checked the type against the accepted list, so it is plain ASCII
  // and dump cannot fail on it.
  const std::string type_line =
      nlohmann::json{{"mimeType", header.descriptor.mime_type}}.dump() + "\n";
  return shell::SealedBytes::copy_of(type_line, file.get(), content_start, header.descriptor.size);
}

Result<void> remove_attachment(storage::StorageAccess& access, std::string_view owner_id,
                               std::string_view task_id, std::string_view id) {
  auto located = locate(access, owner_id, task_id, id);
  if (!located) return fail(located.error());
  // Loaded only for its checks: a damaged or foreign file is refused before the unlink. A missing
  // file passes.
  if (auto stored = load_attachment(located->path, owner_id, task_id, id); !stored) {
    return fail(stored.error());
  }
  // ENOENT counts as success, so removing the same attachment twice is no error.
  if (::unlink(located->path.c_str()) != 0 && errno != ENOENT) {
    return fail("Attachment could not be removed.");
  }
  return {};
}

Result<nlohmann::json> list_attachments(storage::StorageAccess& access, std::string_view owner_id) {
  auto listing = nlohmann::json::array();
  // If the walk fails, the entries gathered so far are dropped and only the error is answered.
  auto scanned =
      scan_owner_files(access, owner_id, /*accept_pending=*/false,
                       [&](int, const char*, const AttachmentHeader& header) -> Result<void> {
                         listing.push_back({{"taskId", header.task_id},
                                            {"id", header.descriptor.id},
                                            {"size", header.descriptor.size}});
                         return {};
                       });
  if (!scanned) return fail(scanned.error());
  return listing;
}

Result<std::uint64_t> purge_attachments(storage::StorageAccess& access, std::string_view owner_id) {
  std::uint64_t removed = 0;
  auto scanned = scan_owner_files(
      access, owner_id, /*accept_pending=*/true,
      [&](int folder_fd, const char* name, const AttachmentHeader&) -> Result<void> {
        // The name is resolved in the folder being walked, not through its path again.
        if (::unlinkat(folder_fd, name, 0) != 0) {
          return fail("Account attachments could not be removed. Retry account cleanup.");
        }
        // Counts files really removed. After a failure the count is not answered, and a retry
        // counts only the files that were left.
        ++removed;
        return {};
      });
  if (!scanned) return fail(scanned.error());
  return removed;
}

// [72, 105] gives "Hi". 256 and -1 are refused as an invalid value, 1.5 and "a" as an invalid
// type. An empty array gives empty content, which save_attachment then refuses.
Result<std::string> content_from_json(const nlohmann::json& array) {
  std::string content;
  content.reserve(array.size());
  for (const auto& element : array) {
    if (is_natural(element) && element.get<std::uint64_t>() <= 255) {
      content.push_back(static_cast<char>(element.get<std::uint64_t>()));
    } else if (element.is_number_integer()) {
      return fail("invalid value: " + describe(element) + ", expected u8");
    } else {
      return fail("invalid type: " + describe(element) + ", expected u8");
    }
  }
  return content;
}

}  // namespace vellacor::attachments
