#pragma once

#include <cstddef>

// What the program and its web process extension agree on for large command answers.
// An answer over `kLargeAnswerMin` bytes, to a page that said it can take one (the query
// parameter `large=1`), is left in a sealed memory file; the command channel answers with
// `kLargeAnswerType` and {"id", "type"}. The page then calls `window.__vellacorLargeAnswer`
// with the id, whose extension sends `kLargeAnswerMessage` with the id to its own web view
// and receives the file. Each id is claimed once, and only by the view that asked.
namespace vellacor::shell {

inline constexpr std::size_t kLargeAnswerMin = 64 * 1024;
inline constexpr const char* kLargeAnswerType = "application/vnd.vellacor.large-answer+json";
inline constexpr const char* kLargeAnswerMessage = "vellacor-large-answer";
inline constexpr const char* kLargeAnswerReader = "__vellacorLargeAnswer";
inline constexpr const char* kOwnPagePrefix = "vellacor://localhost/";

}  // namespace vellacor::shell
