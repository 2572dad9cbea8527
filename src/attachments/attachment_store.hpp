#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "shell/shell.hpp"
#include "storage/storage_access.hpp"

namespace vellacor::attachments {

// The bodies of the five attachment commands. Each does its file work while holding
// `StorageAccess`. A file is written only where none exists, so stored bytes never change;
// a damaged or foreign file is never overwritten or removed by the per-attachment commands,
// and a listing or purge touches only files whose header and name prove the owner.

// Stores new content and answers its descriptor {id, mimeType, size}; a repeated save of
// the same content and type answers the stored descriptor and writes nothing. When
// `content_file` is not -1, it is a sealed memory file holding `content` from its start, and
// the kernel copies the content from it.
Result<nlohmann::json> save_attachment(storage::StorageAccess& access, std::string_view owner_id,
                                       std::string_view task_id, std::string_view id,
                                       std::string_view mime_type, std::string_view content,
                                       int content_file = -1);

// The stored type and content, as the bytes of the command's answer: the compact JSON line
// {"mimeType":"<stored type>"}, one 0x0A byte, then the content unchanged, in a sealed
// memory file.
Result<shell::SealedBytes> read_attachment(storage::StorageAccess& access,
                                           std::string_view owner_id, std::string_view task_id,
                                           std::string_view id);

Result<void> remove_attachment(storage::StorageAccess& access, std::string_view owner_id,
                               std::string_view task_id, std::string_view id);

// The owner's attachments as [{taskId, id, size}], in the order the folder yields them.
Result<nlohmann::json> list_attachments(storage::StorageAccess& access, std::string_view owner_id);

// Removes the owner's attachment files and staging files; answers how many.
Result<std::uint64_t> purge_attachments(storage::StorageAccess& access, std::string_view owner_id);

// The content of a save sent as JSON: an array of integers 0 to 255. Answers the JSON
// reader's reason when it is not.
Result<std::string> content_from_json(const nlohmann::json& array);

}  // namespace vellacor::attachments
