/*
 * Runs one dictation from the permission checks to the merged phrases. Session::start goes through
 * the checks, starts the task and its audio, and watches briefly for an early error; Session::stop
 * ends the audio, waits for the final result and hands out the phrases. Both share a Progress with
 * the recognizer's thread, where handle_result writes under its lock and wakes the waiter. Each
 * wait takes its time from the layer's clock and runs to a fixed deadline, so early wake-ups do
 * not lengthen it.
 */
#include "speech/session.hpp"

#include <algorithm>
#include <utility>

#include "speech/language_choice.hpp"
#include "speech/phrase_merge.hpp"

namespace vellacor::speech {
namespace {

// An answer that arrives once, from any thread. The waiter gives up after its period; a
// late answer then lands in the channel that nobody reads any more.
template <class T>
struct OneShot {
  std::mutex lock;
  std::condition_variable changed;
  std::optional<T> value;

  void send(T answer) {
    {
      std::lock_guard guard(lock);
      // The first answer wins; later ones are ignored.
      if (value) return;
      value = std::move(answer);
    }
    changed.notify_all();
  }
};

template <class T>
std::optional<T> receive(Clock& clock, OneShot<T>& channel, std::chrono::milliseconds period) {
  const auto deadline = clock.now() + period;
  std::unique_lock guard(channel.lock);
  // Looks at the value before waiting, so an answer sent before this call is taken at once.
  while (!channel.value) {
    const auto now = clock.now();
    if (now >= deadline) break;
    // Rounds up: with 0.4 ms left, rounding down would wait 0 ms and spin until the deadline.
    clock.wait(guard, channel.changed,
               std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
  }
  return channel.value;
}

bool speech_permission(RecognizerLayer& layer) {
  auto status = layer.speech_authorization();
  if (status == SpeechAuthorization::NotDetermined) {
    // Shared with the callback, which may run after this function has given up and returned.
    auto channel = std::make_shared<OneShot<SpeechAuthorization>>();
    layer.request_speech_authorization(
        [channel](SpeechAuthorization answer) { channel->send(answer); });
    auto answer = receive(layer.clock(), *channel, kPermissionWait);
    // No answer within 120 seconds counts as a refusal.
    if (!answer) return false;
    status = *answer;
  }
  return status == SpeechAuthorization::Authorized;
}

bool microphone_permission(RecognizerLayer& layer) {
  // The speech question asked before this may have taken up to two minutes, so the device may have
  // gone since the check in start.
  if (!layer.has_audio_device()) return false;
  switch (layer.microphone_authorization()) {
    case MicrophoneAuthorization::Authorized:
      return true;
    case MicrophoneAuthorization::Restricted:
    case MicrophoneAuthorization::Denied:
      return false;
    case MicrophoneAuthorization::NotDetermined:
      break;
  }
  auto channel = std::make_shared<OneShot<bool>>();
  layer.request_microphone_access([channel](bool granted) { channel->send(granted); });
  return receive(layer.clock(), *channel, kPermissionWait).value_or(false);
}

}  // namespace

// The codes are string literals, so a pointer kept in Progress stays valid.
std::optional<Code> map_recognizer_error(const RecognizerError& error) {
  const auto& domain = error.domain;
  const auto code = error.code;
  if (domain == "kAFAssistantErrorDomain") {
    if (code == 203 || code == 1110) return "noSpeech";
    if (code == 216 || code == 301) return std::nullopt;
    return "unavailable";
  }
  if (domain == "kLSRErrorDomain") {
    if (code == 301) return std::nullopt;
    return "unavailable";
  }
  if (domain == "SFSpeechErrorDomain") return code == 12 ? "network" : "unavailable";
  if (domain == "NSURLErrorDomain") return "network";
  // Other domains end here, among them the pipeline's own "GStreamer".
  return "unavailable";
}

void handle_result(Progress& progress, const std::optional<RecognitionResult>& result,
                   const std::optional<RecognizerError>& error) {
  {
    std::lock_guard guard(progress.lock);
    if (result) {
      if (!result->is_final && !result->has_metadata) {
        progress.partial = result->text;
      } else {
        merge_phrase(progress.phrases, result->text);
        // The finished text takes the partial's place; left in, the partial would be merged once
        // more in stop.
        progress.partial.clear();
        if (result->is_final) progress.finished = true;
      }
    }
    // Follows the result, so a call that carries both keeps its text.
    if (error) {
      // An error without a code leaves an earlier recorded one in place but still finishes the
      // task.
      if (auto code = map_recognizer_error(*error)) progress.error = *code;
      progress.finished = true;
    }
  }
  progress.changed.notify_all();
}

Session::Session(RecognizerLayer& layer, std::unique_ptr<Recognizer> recognizer,
                 std::shared_ptr<Progress> progress)
    : layer_(layer), recognizer_(std::move(recognizer)), progress_(std::move(progress)) {}

Session::~Session() {
  // The audio stops first because the source may refer to the task.
  release_audio();
  if (task_) task_->cancel();
}

void Session::release_audio() {
  // Moving the pointer out leaves source_ empty, which makes a second call harmless.
  if (auto source = std::move(source_)) source->stop();
}

Outcome<std::unique_ptr<Session>> Session::start(RecognizerLayer& layer,
                                                 const std::string& locale) {
  if (!layer.declared("NSSpeechRecognitionUsageDescription") ||
      !layer.declared("NSMicrophoneUsageDescription")) {
    return std::unexpected("unavailable");
  }
  const auto supported = layer.supported_locales();
  const auto chosen = pick_apple_language(locale, supported, layer.user_region());
  if (!chosen) return std::unexpected("language");
  // Passes the layer's own spelling, not the page's tag.
  auto recognizer = layer.create_recognizer(supported[*chosen]);
  if (!recognizer) return std::unexpected("language");
  if (!layer.has_audio_device()) return std::unexpected("microphone");
  if (!speech_permission(layer)) return std::unexpected("privacy");
  if (!recognizer->is_available()) return std::unexpected("unavailable");
  if (!microphone_permission(layer)) return std::unexpected("microphone");

  const RequestOptions options{
      .requires_on_device = recognizer->supports_on_device_recognition(),
  };
  auto progress = std::make_shared<Progress>();
  std::unique_ptr<Session> session(new Session(layer, std::move(recognizer), progress));
  session->task_ =
      session->recognizer_->start_task(options, [progress](const auto& result, const auto& error) {
        handle_result(*progress, result, error);
      });
  if (!session->task_) return std::unexpected("unavailable");
  // From here on a failure ends the session (destroying it cancels the task).
  session->source_ = session->task_->listen();
  if (!session->source_) return std::unexpected("microphone");
  if (auto code = session->early_failure()) return std::unexpected(*code);
  return session;
}

std::optional<Code> Session::early_failure() {
  auto& clock = layer_.clock();
  const auto deadline = clock.now() + kEarlyFailureWait;
  std::unique_lock guard(progress_->lock);
  while (true) {
    // Checked before the state, because a task that failed has usually left state 0 as well.
    if (progress_->error) return progress_->error;
    const auto now = clock.now();
    if (now >= deadline) return std::nullopt;
    // Runs with the progress lock held, so state() must not wait for the result handler, which
    // needs that lock.
    if (task_->state() != 0) return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    // A change of state does not signal `changed`, so it is polled every 50 ms, or sooner when
    // less time is left.
    clock.wait(guard, progress_->changed, std::min(left, kEarlyFailureStep));
  }
}

// Takes the session over, so it ends here whatever the answer; it must not be null.
Outcome<std::vector<std::string>> Session::stop(std::unique_ptr<Session> session) {
  session->release_audio();
  session->task_->end_audio();
  auto& clock = session->layer_.clock();
  auto& progress = *session->progress_;
  Outcome<std::vector<std::string>> answer;
  {
    const auto deadline = clock.now() + kFinalResultWait;
    std::unique_lock guard(progress.lock);
    while (!progress.finished) {
      const auto now = clock.now();
      if (now >= deadline) break;
      clock.wait(guard, progress.changed,
                 std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    }
    // Keeps the words of an utterance that was still partial when the wait ended. An empty partial
    // has no key and is dropped.
    merge_phrase(progress.phrases, std::exchange(progress.partial, {}));
    // Recognised phrases outweigh an error: a network failure after "buy milk" still answers "buy
    // milk". With neither, the answer is an empty list.
    if (progress.error && progress.phrases.empty()) {
      answer = std::unexpected(*progress.error);
    } else {
      answer = std::exchange(progress.phrases, {});
    }
  }
  // Must come after the lock is released: destroying the session cancels the task, which may join
  // a thread whose handler is waiting for that lock.
  session.reset();
  return answer;
}

}  // namespace vellacor::speech
