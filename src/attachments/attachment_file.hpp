#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "storage/posix_file.hpp"

namespace vellacor::attachments {

// Every attachment of every owner is one file `<opaque_key>.bin` in the folder
// `attachments-v1` of the data folder: a compact JSON header line, one 0x0A byte, then the
// raw content. The owner is known only from the header.
inline constexpr char kAttachmentFolder[] = "attachments-v1";
inline constexpr std::uint64_t kContentLimit = 20'971'520;  // 20 MiB
inline constexpr std::size_t kHeaderWindow = 2'048;         // the 0x0A lies in these bytes
inline constexpr std::uint64_t kFileLimit = kContentLimit + kHeaderWindow;

inline constexpr char kInvalidIdentifier[] = "Invalid attachment identifier.";
inline constexpr char kDamaged[] = "Attachment metadata is damaged.";
inline constexpr char kForeign[] = "Attachment ownership or content is invalid.";

struct AttachmentDescriptor {
  std::string id;
  std::string mime_type;  // canonical and accepted
  std::uint64_t size = 0;
};

struct AttachmentHeader {
  std::string owner_id;
  std::string task_id;
  AttachmentDescriptor descriptor;
};

// {id, mimeType, size}: what a save answers.
nlohmann::json descriptor_json(const AttachmentDescriptor& descriptor);

// The compact header line, members in declared order, without the 0x0A.
std::string encode_header(const AttachmentHeader& header);

// Reads a header line (an object with members in any order, or the array form); nothing
// when it is not a valid header.
std::optional<AttachmentHeader> parse_header(std::string_view line);

// The file of one attachment, or kInvalidIdentifier when any of the three ids breaks the
// identifier rule.
Result<std::filesystem::path> attachment_path(const std::filesystem::path& data_folder,
                                              std::string_view owner_id, std::string_view task_id,
                                              std::string_view id);

// A stored attachment file, whole.
struct LoadedAttachment {
  AttachmentHeader header;
  std::string file;
  std::size_t content_start = 0;

  std::string_view content() const { return std::string_view(file).substr(content_start); }
};

// Reads the file at `path` and checks that it holds the attachment the caller expects:
// nothing when no file is stored, the header and content, or a sentence (the bounded
// read's, kDamaged or kForeign). Never changes the file.
Result<std::optional<LoadedAttachment>> load_attachment(const std::filesystem::path& path,
                                                        std::string_view owner_id,
                                                        std::string_view task_id,
                                                        std::string_view id);

// A stored attachment file, open, with its header checked; the content is read from the file
// itself, `header.descriptor.size` bytes from `content_start` on.
struct OpenedAttachment {
  AttachmentHeader header;
  storage::UniqueFd file;
  std::uint64_t content_start = 0;
};

// Opens the file at `path` and checks it as load_attachment does, reading only its header.
Result<std::optional<OpenedAttachment>> open_attachment(const std::filesystem::path& path,
                                                        std::string_view owner_id,
                                                        std::string_view task_id,
                                                        std::string_view id);

// The owner-file test for one entry of an open `attachments-v1` folder: only a regular
// file whose extension is accepted, whose header names `owner_id` with valid ids and whose
// name is the key of those ids is the owner's.
struct OwnerFileTest {
  enum Outcome { Owned, NotOwned, TypeUnknown, Unreadable } outcome;
  AttachmentHeader header;  // when Owned
};
OwnerFileTest test_owner_file(int folder_fd, const char* name, unsigned char entry_type,
                              std::string_view owner_id, bool accept_pending);

}  // namespace vellacor::attachments
