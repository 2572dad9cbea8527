#include "app/request_limits.hpp"

#include <algorithm>

#include "attachments/attachment_file.hpp"
#include "storage/workspace_file.hpp"

namespace vellacor {
namespace {

// Room for the argument object around the largest value and for the other arguments.
constexpr std::size_t kArgumentRoom = 65'536;
// A byte written as a JSON number and a comma takes at most four characters.
constexpr std::size_t kLongestByteText = 4;

}  // namespace

BodyLimit body_limit(std::string_view command, bool raw_bytes) {
  if (command == "save_attachment") {
    constexpr std::size_t kContent = attachments::kContentLimit;
    return {raw_bytes ? kContent : kContent * kLongestByteText + kArgumentRoom,
            "Attachment type or size is unsupported (maximum 20 MB)."};
  }
  constexpr std::size_t kLimit = storage::kWorkspaceLimit + kArgumentRoom;
  if (command == "write_workspace") return {kLimit, "Workspace is too large."};
  return {kLimit, "invalid args for command `" + std::string(command) +
                      "`: the request is larger than " + std::to_string(kLimit) + " bytes"};
}

std::size_t largest_raw_body() {
  return std::max(attachments::kContentLimit, storage::kWorkspaceLimit + kArgumentRoom);
}

}  // namespace vellacor
