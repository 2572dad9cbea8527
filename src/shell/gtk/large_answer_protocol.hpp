#pragma once

#include <cstddef>

// What the program and its web process extension agree on for large command answers and
// large request bodies, both handed over as sealed memory files.
//
// Answers: an answer over `kLargeAnswerMin` bytes, to a page that said it can take one (the
// query parameter `large=1`), is left in a sealed memory file; the command channel answers
// with `kLargeAnswerType` and {"id", "type"}. The page then calls `window.__vellacorLargeAnswer`
// with the id, whose extension sends `kLargeAnswerMessage` with the id to its own web view
// and receives the file.
//
// Bodies: the page calls `window.__vellacorLargeBody` with the bytes; its extension sends
// them as a sealed memory file in `kLargeBodyMessage` to its own web view, which keeps the
// file and replies with an id. The command then names the id in the query parameter `body`
// and posts no body.
//
// Each id is claimed once, and only by the view it was made for.
namespace vellacor::shell {

inline constexpr std::size_t kLargeAnswerMin = 64 * 1024;
inline constexpr const char* kLargeAnswerType = "application/vnd.vellacor.large-answer+json";
inline constexpr const char* kLargeAnswerMessage = "vellacor-large-answer";
inline constexpr const char* kLargeAnswerReader = "__vellacorLargeAnswer";
inline constexpr const char* kLargeBodyMessage = "vellacor-large-body";
inline constexpr const char* kLargeBodySender = "__vellacorLargeBody";
inline constexpr const char* kOwnPagePrefix = "vellacor://localhost/";

}  // namespace vellacor::shell
