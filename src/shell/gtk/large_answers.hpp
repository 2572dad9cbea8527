#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/handed_files.hpp"
#include "shell/sealed_bytes.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _WebKitUserMessage WebKitUserMessage;

namespace vellacor::shell {

// Large command answers on their way to the page through the web process extension
// (large_answer_protocol.hpp): each waits in a sealed memory file under a one-time id bound
// to the web view whose page asked.
class LargeAnswers {
 public:
  LargeAnswers();
  LargeAnswers(const LargeAnswers&) = delete;
  LargeAnswers& operator=(const LargeAnswers&) = delete;

  // Takes claims from the view's extension, and drops the view's unclaimed answers when it
  // starts loading another page.
  void watch(WebKitWebView* view);

  // For an answer over the limit to a page that can take it, leaves `bytes` (of the content
  // type `type`) waiting for the request's view and answers the body that names it; for any
  // other answer, when the memory file cannot be made or when the view already leaves four
  // answers unclaimed, nothing: the answer then goes in the response itself.
  std::optional<std::string> offer(WebKitURISchemeRequest* request, std::string_view bytes,
                                   const std::string& type);
  // The same for bytes already in a sealed memory file, which is handed over as it is.
  std::optional<std::string> offer(WebKitURISchemeRequest* request, const SealedBytes& bytes,
                                   const std::string& type);

 private:
  bool takes(WebKitURISchemeRequest* request, std::uint64_t size) const;
  bool claim(WebKitWebView* view, WebKitUserMessage* message);

  HandedFiles waiting_;
};

// The folder of the program's web process extension: beside the program in the build tree,
// or under lib/vellacor/ of the prefix it is installed in. Nothing when neither holds it.
std::optional<std::filesystem::path> web_extensions_folder();

}  // namespace vellacor::shell
