#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "speech/recognizer_layer.hpp"

namespace vellacor::speech::testing {

// A clock that steps only while someone waits on it: a wait runs the scheduled events that
// fall within it (each at its own time) and otherwise lets the whole period pass at once.
class FakeClock final : public Clock {
 public:
  time_point now() override {
    std::lock_guard guard(lock_);
    return now_;
  }

  void wait(std::unique_lock<std::mutex>& held, std::condition_variable&,
            std::chrono::milliseconds period) override {
    std::function<void()> event;
    {
      std::lock_guard guard(lock_);
      const auto until = now_ + period;
      auto next = events_.begin();
      if (next == events_.end() || next->first > until) {
        now_ = until;
        return;
      }
      now_ = next->first;
      event = std::move(next->second);
      events_.erase(next);
    }
    held.unlock();
    event();
    held.lock();
  }

  // Runs `event` when the waits have reached `after` past the clock's start.
  void at(std::chrono::milliseconds after, std::function<void()> event) {
    std::lock_guard guard(lock_);
    events_.emplace(start_ + after, std::move(event));
  }

  std::chrono::milliseconds elapsed() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now() - start_);
  }

 private:
  std::mutex lock_;
  const time_point start_{};
  time_point now_{};
  std::multimap<time_point, std::function<void()>> events_;
};

// What the scripted layer was asked, in order.
struct Journal {
  std::mutex lock;
  std::vector<std::string> calls;
  void add(std::string call) {
    std::lock_guard guard(lock);
    calls.push_back(std::move(call));
  }
  bool has(const std::string& call) {
    std::lock_guard guard(lock);
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

// A layer whose answers the test sets, and which keeps the result handler of the last task
// so the test can play the recognizer.
class FakeLayer final : public RecognizerLayer {
 public:
  FakeClock fake_clock;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  bool declares_speech = true;
  bool declares_microphone = true;
  std::vector<std::string> locales{"en_US", "zh_TW"};
  std::optional<std::string> region = "US";
  bool recognizer_created = true;
  bool device = true;
  SpeechAuthorization speech = SpeechAuthorization::Authorized;
  std::optional<SpeechAuthorization> speech_answer;  // none: the prompt is never answered
  MicrophoneAuthorization microphone = MicrophoneAuthorization::Authorized;
  std::optional<bool> microphone_answer;
  bool available = true;
  bool on_device = true;
  bool audio_starts = true;
  int task_state = 0;
  // Runs inside create_recognizer, e.g. to hold a start while the test acts.
  std::function<void()> while_opening;
  // Runs when the audio starts, with the task's handler.
  std::function<void(ResultHandler&)> on_listen;

  std::optional<RequestOptions> request;
  ResultHandler handler;

  Clock& clock() override { return fake_clock; }
  bool declared(std::string_view key) override {
    return key == "NSMicrophoneUsageDescription" ? declares_microphone : declares_speech;
  }
  std::vector<std::string> supported_locales() override { return locales; }
  std::optional<std::string> user_region() override { return region; }
  std::unique_ptr<Recognizer> create_recognizer(const std::string& identifier) override;
  bool has_audio_device() override { return device; }
  SpeechAuthorization speech_authorization() override { return speech; }
  void request_speech_authorization(std::function<void(SpeechAuthorization)> done) override {
    journal->add("speech prompt");
    if (speech_answer) done(*speech_answer);
  }
  MicrophoneAuthorization microphone_authorization() override { return microphone; }
  void request_microphone_access(std::function<void(bool)> done) override {
    journal->add("microphone prompt");
    if (microphone_answer) done(*microphone_answer);
  }
};

class FakeSource final : public Source {
 public:
  explicit FakeSource(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void stop() override { journal_->add("audio stopped"); }

 private:
  std::shared_ptr<Journal> journal_;
};

class FakeTask final : public Task {
 public:
  explicit FakeTask(FakeLayer& layer) : layer_(layer), journal_(layer.journal) {}
  int state() override { return layer_.task_state; }
  std::unique_ptr<Source> listen() override {
    if (!layer_.audio_starts) return nullptr;
    if (layer_.on_listen) layer_.on_listen(layer_.handler);
    return std::make_unique<FakeSource>(journal_);
  }
  void end_audio() override { journal_->add("audio ended"); }
  void cancel() override { journal_->add("task cancelled"); }

 private:
  FakeLayer& layer_;
  std::shared_ptr<Journal> journal_;
};

class FakeRecognizer final : public Recognizer {
 public:
  explicit FakeRecognizer(FakeLayer& layer) : layer_(layer) {}
  bool is_available() override { return layer_.available; }
  bool supports_on_device_recognition() override { return layer_.on_device; }
  std::unique_ptr<Task> start_task(const RequestOptions& options, ResultHandler handler) override {
    layer_.request = options;
    layer_.handler = std::move(handler);
    return std::make_unique<FakeTask>(layer_);
  }

 private:
  FakeLayer& layer_;
};

inline std::unique_ptr<Recognizer> FakeLayer::create_recognizer(const std::string& identifier) {
  journal->add("recognizer " + identifier);
  if (while_opening) while_opening();
  if (!recognizer_created) return nullptr;
  return std::make_unique<FakeRecognizer>(*this);
}

}  // namespace vellacor::speech::testing
