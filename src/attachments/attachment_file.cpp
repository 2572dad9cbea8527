/*
 * Encodes, parses and checks the header line in front of every stored attachment, and derives a
 * file's name from its three ids. load_attachment and open_attachment start from a path and known
 * ids and share the check in expected_header, so the whole-file and the header-only reader accept
 * the same files. test_owner_file goes the other way: it starts from a folder entry, takes the ids
 * from the header and recomputes the name to prove them. No lock is taken here; the commands in
 * the attachment store hold it around these calls.
 */
#include "attachments/attachment_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "attachments/content_type.hpp"
#include "attachments/identifiers.hpp"
#include "attachments/record_json.hpp"
#include "attachments/text_rules.hpp"
#include "storage/posix_file.hpp"
#include "storage/safe_file.hpp"

namespace vellacor::attachments {
namespace {

// record_members answers in the order of the list given here, so indexes 0, 1 and 2 are id,
// mimeType and size whatever their order in the object. The type is only read as text;
// expected_header tests it against the accepted list.
std::optional<AttachmentDescriptor> parse_descriptor(const Json& record) {
  auto members = record_members(record, "AttachmentDescriptor", {{"id"}, {"mimeType"}, {"size"}});
  if (!members) return std::nullopt;
  auto id = text_value(*(*members)[0]);
  auto mime = text_value(*(*members)[1]);
  auto size = u64_value(*(*members)[2]);
  if (!id || !mime || !size) return std::nullopt;
  return AttachmentDescriptor{std::move(*id), std::move(*mime), *size};
}

// The header line of a file's first bytes: the bytes before the first 0x0A, which must lie
// in the first kHeaderWindow bytes.
std::optional<std::string_view> header_line(std::string_view bytes) {
  // The window includes the newline itself: a 0x0A at index 2,047 is the last one found, so a
  // header line has at most 2,047 bytes.
  const auto newline = bytes.substr(0, kHeaderWindow).find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  // The result is a view into `bytes`, so the caller's buffer must outlive it.
  return bytes.substr(0, newline);
}

// Reads at most kHeaderWindow bytes of an open file.
bool read_start(int fd, std::string& out) {
  out.resize(kHeaderWindow);
  std::size_t used = 0;
  while (used < out.size()) {
    // One read may deliver fewer bytes than asked for, so the loop goes on behind what has
    // arrived, and repeats a call that a signal interrupted.
    ssize_t got = ::read(fd, out.data() + used, out.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The end of the file is no failure: a file shorter than the window gives a shorter `out`, and
    // the header check judges it.
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  out.resize(used);
  return true;
}

// The header of a file that starts with `start` and is `file_size` bytes long, checked to be
// the attachment the caller expects, and where its content starts: kDamaged or kForeign
// when it is not.
Result<std::pair<AttachmentHeader, std::uint64_t>> expected_header(std::string_view start,
                                                                   std::uint64_t file_size,
                                                                   std::string_view owner_id,
                                                                   std::string_view task_id,
                                                                   std::string_view id) {
  auto line = header_line(start);
  if (!line) return fail(kDamaged);
  auto header = parse_header(*line);
  if (!header) return fail(kDamaged);
  // One more than the line, for the 0x0A. A header line of 120 bytes puts the content at 121, and
  // a file of 1,121 bytes must then declare a size of 1,000.
  const std::uint64_t content_start = line->size() + 1;
  // The size comparison also finds content that was cut short or extended. `file_size` must count
  // at least the bytes of `start`, or the unsigned subtraction would wrap around.
  if (header->owner_id != owner_id || header->task_id != task_id || header->descriptor.id != id ||
      file_size - content_start != header->descriptor.size ||
      !valid_mime(header->descriptor.mime_type)) {
    return fail(kForeign);
  }
  return std::pair{std::move(*header), content_start};
}

}  // namespace

nlohmann::json descriptor_json(const AttachmentDescriptor& descriptor) {
  return {{"id", descriptor.id}, {"mimeType", descriptor.mime_type}, {"size", descriptor.size}};
}

std::string encode_header(const AttachmentHeader& header) {
  // ordered_json keeps the order of insertion; plain nlohmann::json sorts its keys and would put
  // descriptor before ownerId.
  nlohmann::ordered_json descriptor = nlohmann::ordered_json::object();
  descriptor["id"] = header.descriptor.id;
  descriptor["mimeType"] = header.descriptor.mime_type;
  descriptor["size"] = header.descriptor.size;
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  line["ownerId"] = header.owner_id;
  line["taskId"] = header.task_id;
  line["descriptor"] = std::move(descriptor);
  // An indent of -1 writes a single line, and a line break inside a text is escaped, so the header
  // never contains the 0x0A that ends it. Bytes that are not UTF-8 are replaced instead of making
  // dump throw.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<AttachmentHeader> parse_header(std::string_view line) {
  auto value = parse_record_text(line);
  if (!value) return std::nullopt;
  auto members =
      record_members(*value, "AttachmentHeader", {{"ownerId"}, {"taskId"}, {"descriptor"}});
  if (!members) return std::nullopt;
  auto owner = text_value(*(*members)[0]);
  auto task = text_value(*(*members)[1]);
  auto descriptor = parse_descriptor(*(*members)[2]);
  if (!owner || !task || !descriptor) return std::nullopt;
  return AttachmentHeader{std::move(*owner), std::move(*task), std::move(*descriptor)};
}

Result<std::filesystem::path> attachment_path(const std::filesystem::path& data_folder,
                                              std::string_view owner_id, std::string_view task_id,
                                              std::string_view id) {
  if (!valid_identifier(owner_id) || !valid_identifier(task_id) || !valid_identifier(id)) {
    return fail(kInvalidIdentifier);
  }
  // The ids reach the file name only through the hash, so even three ids of 240 bytes give a name
  // of 64 digits and ".bin".
  return data_folder / kAttachmentFolder / (opaque_key({owner_id, task_id, id}) + ".bin");
}

Result<std::optional<LoadedAttachment>> load_attachment(const std::filesystem::path& path,
                                                        std::string_view owner_id,
                                                        std::string_view task_id,
                                                        std::string_view id) {
  auto bytes = storage::read_limited(path, kFileLimit);
  if (!bytes) return fail(bytes.error());
  // The outer result tells a failed read, the inner optional a file that does not exist; only the
  // first is an error.
  if (!*bytes) return std::nullopt;

  LoadedAttachment loaded;
  loaded.file = std::move(**bytes);
  auto header = expected_header(loaded.file, loaded.file.size(), owner_id, task_id, id);
  if (!header) return fail(header.error());
  // Kept as an offset and not as a view, because moving the loaded record may move the bytes of
  // `file`.
  loaded.content_start = header->second;
  loaded.header = std::move(header->first);
  return loaded;
}

Result<std::optional<OpenedAttachment>> open_attachment(const std::filesystem::path& path,
                                                        std::string_view owner_id,
                                                        std::string_view task_id,
                                                        std::string_view id) {
  auto file = storage::open_limited(path, kFileLimit);
  if (!file) return fail(file.error());
  if (!*file) return std::nullopt;

  std::string start;
  struct stat info {};
  const int fd = (*file)->get();
  // The full length must come from fstat, since `start` holds at most the header window.
  // read_start also moves the descriptor's position, so the content has to be read from
  // content_start explicitly.
  if (!read_start(fd, start) || ::fstat(fd, &info) != 0) return fail(storage::kNotRead);
  auto header =
      expected_header(start, static_cast<std::uint64_t>(info.st_size), owner_id, task_id, id);
  if (!header) return fail(header.error());
  return OpenedAttachment{std::move(header->first), std::move(**file), header->second};
}

OwnerFileTest test_owner_file(int folder_fd, const char* name, unsigned char entry_type,
                              std::string_view owner_id, bool accept_pending) {
  const OwnerFileTest not_owned{OwnerFileTest::NotOwned, {}};
  // The entry's type without following symbolic links: the folder listing tells it on most
  // file systems; otherwise ask.
  if (entry_type == DT_UNKNOWN) {
    struct stat info {};
    if (::fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return {OwnerFileTest::TypeUnknown, {}};
    }
    if (!S_ISREG(info.st_mode)) return not_owned;
  } else if (entry_type != DT_REG) {
    return not_owned;
  }

  const std::string_view file_name(name);
  const auto dot = file_name.rfind('.');
  // The last dot divides the name, so everything before it, other dots included, must equal the
  // key further down.
  if (dot == std::string_view::npos) return not_owned;
  const std::string_view extension = file_name.substr(dot + 1);
  if (!valid_utf8(extension)) return not_owned;
  if (extension != "bin" && !(accept_pending && extension == "pending")) return not_owned;

  std::string start;
  {
    // The entry may have changed since its type was asked: O_NOFOLLOW refuses a symbolic link put
    // in its place, and O_NONBLOCK keeps the open from waiting on a pipe.
    storage::UniqueFd fd(::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Unreadable is kept apart from NotOwned because the owner is still unknown here, and a purge
    // must not pass over such a file silently.
    if (!fd || !read_start(fd.get(), start)) return {OwnerFileTest::Unreadable, {}};
  }
  auto line = header_line(start);
  if (!line) return not_owned;
  auto header = parse_header(*line);
  // The task and attachment ids come from the file's content, so they are tested here. `owner_id`
  // is not: the caller has to validate it, as scan_owner_files does.
  if (!header || header->owner_id != owner_id || !valid_identifier(header->task_id) ||
      !valid_identifier(header->descriptor.id)) {
    return not_owned;
  }
  const std::string_view stem = file_name.substr(0, dot);
  // A header copied into a file of another name fails here, since the name must be the hash of
  // exactly these ids.
  if (!valid_utf8(stem) || stem != opaque_key({owner_id, header->task_id, header->descriptor.id})) {
    return not_owned;
  }
  return {OwnerFileTest::Owned, std::move(*header)};
}

}  // namespace vellacor::attachments
