#pragma once

#include <chrono>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "speech/recognizer_layer.hpp"

namespace vellacor::speech {

// A failure of dictation, as one of the short codes the page knows: "unavailable",
// "language", "microphone", "privacy", "network", "noSpeech" or "cancelled".
using Code = const char*;

template <class T>
using Outcome = std::expected<T, Code>;

inline constexpr std::chrono::milliseconds kEarlyFailureWait{500};
inline constexpr std::chrono::milliseconds kEarlyFailureStep{50};
inline constexpr std::chrono::seconds kFinalResultWait{4};
inline constexpr std::chrono::seconds kPermissionWait{120};

// What the recognizer has delivered so far; shared by the session and its result handler.
struct Progress {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> phrases;  // merged, in order
  std::string partial;               // the latest partial text, not merged yet
  std::optional<Code> error;
  bool finished = false;
};

// The code recorded for a recognizer error, or none for errors that only end the task
// (a cancellation).
std::optional<Code> map_recognizer_error(const RecognizerError& error);

// Applies one call of the recognizer's result handler to `progress`.
void handle_result(Progress& progress, const std::optional<RecognitionResult>& result,
                   const std::optional<RecognizerError>& error);

// One run of the recognizer over live audio. Ending a session without a result is
// destroying it: its audio stops and its task is cancelled.
class Session {
 public:
  // Checks the prerequisites in order, chooses the locale for `locale` and starts the
  // audio; fails with the first check's code.
  static Outcome<std::unique_ptr<Session>> start(RecognizerLayer& layer, const std::string& locale);

  // Ends the audio and waits up to 4 seconds for the final result; answers the phrases,
  // or the recorded code when no phrase was recognised.
  static Outcome<std::vector<std::string>> stop(std::unique_ptr<Session> session);

  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Stops the audio input; a second call does nothing.
  void release_audio();

 private:
  Session(RecognizerLayer& layer, std::unique_ptr<Recognizer> recognizer,
          std::shared_ptr<Progress> progress);

  // A recorded error within the first 500 ms while the task is still starting.
  std::optional<Code> early_failure();

  RecognizerLayer& layer_;
  std::unique_ptr<Source> source_;
  std::unique_ptr<Recognizer> recognizer_;
  std::unique_ptr<Task> task_;
  std::shared_ptr<Progress> progress_;
};

}  // namespace vellacor::speech
