#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellacor::speech {

// The operations a recognition session needs from the platform: the recognizer with its
// locales and permissions, the recognition task and the audio input. The real layer runs a
// GStreamer pipeline (gstreamer_layer.hpp); tests give a scripted one.

// The clock of the session's waits, so tests can step time.
class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() = 0;
  // Waits on `changed` for at most `period` (a wake-up may come earlier). `lock` is held
  // on entry and on return.
  virtual void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                    std::chrono::milliseconds period) = 0;
};

class SteadyClock final : public Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
            std::chrono::milliseconds period) override {
    changed.wait_for(lock, period);
  }
};

// One hypothesis of the recognizer. A partial one is neither final nor the end of a
// segment; the end of a segment carries its metadata; the final one ends the task.
struct RecognitionResult {
  std::string text;
  bool is_final = false;
  bool has_metadata = false;
};

// A recognizer error, by domain and code as the recognizer reports it.
struct RecognizerError {
  std::string domain;
  long code = 0;
};

// The errors the layers report for the ends that the session treats specially: nothing
// was heard, and the task was cancelled.
inline const RecognizerError kNoSpeechError{"kAFAssistantErrorDomain", 1110};
inline const RecognizerError kCancelledError{"kLSRErrorDomain", 301};

// Called by the recognizer on its own thread, with a result, an error, or both.
using ResultHandler = std::function<void(const std::optional<RecognitionResult>&,
                                         const std::optional<RecognizerError>&)>;

// Authorisation answers, in the recognizer's numbering.
enum class SpeechAuthorization { NotDetermined = 0, Denied = 1, Restricted = 2, Authorized = 3 };
enum class MicrophoneAuthorization {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  Authorized = 3
};

// The running audio input that feeds a task's request.
class Source {
 public:
  virtual ~Source() = default;
  // Stops the input; no more audio reaches the request.
  virtual void stop() = 0;
};

// A recognition task over a request that receives audio.
class Task {
 public:
  virtual ~Task() = default;
  // 0 while starting; any other value once the task has left that state.
  virtual int state() = 0;
  // Starts the audio input feeding this task's request; none when it cannot start.
  virtual std::unique_ptr<Source> listen() = 0;
  // No more audio follows: the recognizer finishes with what it has.
  virtual void end_audio() = 0;
  virtual void cancel() = 0;
};

struct RequestOptions {
  bool dictation_hint = true;
  bool adds_punctuation = true;
  bool requires_on_device = false;
};

class Recognizer {
 public:
  virtual ~Recognizer() = default;
  virtual bool is_available() = 0;
  virtual bool supports_on_device_recognition() = 0;
  // Creates the request and its task; the handler runs on the recognizer's own thread.
  virtual std::unique_ptr<Task> start_task(const RequestOptions& options,
                                           ResultHandler handler) = 0;
};

class RecognizerLayer {
 public:
  virtual ~RecognizerLayer() = default;
  virtual Clock& clock() = 0;
  // Whether the application declares the usage text `key`.
  virtual bool declared(std::string_view key) = 0;
  // The supported locale identifiers, in the system's order.
  virtual std::vector<std::string> supported_locales() = 0;
  // The country code of the user's locale, when there is one.
  virtual std::optional<std::string> user_region() = 0;
  // The recognizer of `identifier`; none when it cannot be created.
  virtual std::unique_ptr<Recognizer> create_recognizer(const std::string& identifier) = 0;
  virtual bool has_audio_device() = 0;
  virtual SpeechAuthorization speech_authorization() = 0;
  // Asks the user; `done` may run on any thread, late or never.
  virtual void request_speech_authorization(std::function<void(SpeechAuthorization)> done) = 0;
  virtual MicrophoneAuthorization microphone_authorization() = 0;
  virtual void request_microphone_access(std::function<void(bool)> done) = 0;
};

}  // namespace vellacor::speech
