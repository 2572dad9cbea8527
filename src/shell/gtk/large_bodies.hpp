#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "shell/handed_files.hpp"
#include "shell/shell.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserMessage WebKitUserMessage;

namespace vellacor::shell {

// Large request bodies the page's extension handed over ahead of their command
// (large_answer_protocol.hpp): each waits in a sealed memory file under a one-time id bound
// to the web view that sent it.
class LargeBodies {
 public:
  // `most`: the largest body kept; a larger one is refused when it arrives.
  explicit LargeBodies(std::size_t most);
  LargeBodies(const LargeBodies&) = delete;
  LargeBodies& operator=(const LargeBodies&) = delete;

  // Takes bodies from the view's extension, and drops the view's unclaimed bodies when it
  // starts loading another page.
  void watch(WebKitWebView* view);

  // The bytes waiting under `id` for `view`, claimed once and mapped read-only rather than
  // copied (the seals keep them from changing or shrinking); the body names their file too.
  // Fails with `too_large` when they are longer than `limit`, and with a sentence of its own
  // when there are none.
  Result<Body> take(WebKitWebView* view, std::string_view id, std::size_t limit,
                    const std::string& too_large);

 private:
  bool receive(WebKitWebView* view, WebKitUserMessage* message);

  std::size_t most_;
  HandedFiles waiting_;
};

}  // namespace vellacor::shell
