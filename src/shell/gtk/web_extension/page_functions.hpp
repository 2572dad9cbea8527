#pragma once

#include <webkit2/webkit-web-extension.h>

// The functions the program's web process extension gives its own page, and what they share.
namespace vellacor::shell {

// One promise in flight on the page: its two functions.
struct PendingPromise {
  JSCValue* resolve;
  JSCValue* reject;
};

PendingPromise* hold_promise(JSCValue* resolve, JSCValue* reject);

// Resolves with `value`, or rejects with `reason` when there is none, and frees the promise.
void settle(PendingPromise* promise, JSCValue* value, const char* reason);

// Defines `window[name]` as `wrap(native)`: `wrap` is a script turning the native function
// into the page's one. Neither writable nor configurable, so the page's own scripts cannot
// swap it.
void define_page_function(JSCContext* context, const char* name, const char* wrap,
                          JSCValue* native);

void define_large_answer_reader(JSCContext* context, WebKitWebPage* page);
void define_large_body_sender(JSCContext* context, WebKitWebPage* page);

}  // namespace vellacor::shell
