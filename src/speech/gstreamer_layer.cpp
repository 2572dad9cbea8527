/*
 * Turns sound from a capture source or a WAV file into recognition results by running a GStreamer
 * pipeline. The layer creates a recognizer, the recognizer builds a new pipeline for each task,
 * and the task's own thread translates the pipeline's bus messages into calls of the result
 * handler. Control flows back the same way: stopping a live source sends an end-of-stream event,
 * and cancelling posts a message that the bus thread reads. That thread ends at the first end of
 * stream, error or cancel. GStreamer calls need gstreamer_ready to have succeeded first, which the
 * layer checks before it hands out a recognizer.
 */
#include "speech/gstreamer_layer.hpp"

#include <gst/gst.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vellacor::speech {
namespace {

namespace fs = std::filesystem;

constexpr char kModelDirectory[] = "/usr/share/pocketsphinx/model/en-us";
constexpr char kModelLocale[] = "en_US";
// The domain of the pipeline's own errors: none of them is a recognizer verdict.
constexpr char kPipelineDomain[] = "GStreamer";

bool gstreamer_ready() {
  // The static is initialised once, even with several threads calling, so a failed initialisation
  // is remembered and not tried again.
  static const bool ready = gst_init_check(nullptr, nullptr, nullptr);
  return ready;
}

bool has_element(const char* name) {
  GstElementFactory* factory = gst_element_factory_find(name);
  if (!factory) return false;
  // A successful find returns a reference that the caller owns.
  gst_object_unref(factory);
  return true;
}

bool model_installed() {
  std::error_code error;
  // The error_code overload answers false for a missing or unreadable directory, where the other
  // overload could throw.
  return fs::is_directory(fs::path(kModelDirectory) / "en-us", error);
}

// The country of the user's locale from the usual variables: en_GB.UTF-8 gives GB.
std::optional<std::string> locale_region() {
  // The first variable that is set and not empty decides alone: LC_ALL=C with LANG=de_DE.UTF-8
  // gives no region, because the loop returns without looking at LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string_view text(value);
    // Cuts the encoding and the modifier: de_DE@euro leaves de_DE. Without either, find_first_of
    // gives npos and the whole text stays.
    text = text.substr(0, text.find_first_of(".@"));
    auto underscore = text.find('_');
    // C.UTF-8 has become C here and has no region; neither has a text that ends in its underscore.
    if (underscore == std::string_view::npos || underscore + 1 == text.size()) return std::nullopt;
    return std::string(text.substr(underscore + 1));
  }
  return std::nullopt;
}

// Asks a short-lived device monitor for audio sources. A monitor that does not start counts as no
// source.
bool capture_source_exists() {
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
  bool found = false;
  if (gst_device_monitor_start(monitor)) {
    GList* devices = gst_device_monitor_get_devices(monitor);
    found = devices != nullptr;
    // The caller owns both the list and a reference to each device in it; an empty list is a null
    // pointer, which this call accepts.
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
  }
  gst_object_unref(monitor);
  return found;
}

// One pipeline and the thread that reads its bus and reports to the result handler.
class PipelineTask final : public Task {
 public:
  // Takes over the caller's reference to the pipeline, which the destructor gives back.
  PipelineTask(GstElement* pipeline, bool live, ResultHandler handler)
      : pipeline_(pipeline), live_(live), handler_(std::move(handler)) {
    // Started in the body, when the members that read_bus uses are initialised.
    bus_thread_ = std::thread([this] { read_bus(); });
  }

  ~PipelineTask() override {
    // Joins the bus thread before the pipeline and the handler go away. Destroying a thread that
    // is still joinable would end the program.
    cancel();
    gst_object_unref(pipeline_);
  }

  int state() override { return state_.load(); }

  std::unique_ptr<Source> listen() override;

  void end_audio() override {}

  // Waits for the bus thread, so it must not be called from the result handler, which runs on that
  // thread. If the stream has already ended, nobody reads the posted message and the join returns
  // at once.
  void cancel() override {
    if (cancelled_.exchange(true)) return;
    GstBus* bus = gst_element_get_bus(pipeline_);
    gst_bus_post(bus, gst_message_new_application(nullptr, gst_structure_new_empty("cancel")));
    gst_object_unref(bus);
    if (bus_thread_.joinable()) bus_thread_.join();
    // Must follow the join: a pipeline going from READY to NULL flushes its bus by default, which
    // could drop the cancel message while read_bus still waits for it.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
  }

  // Ends the capture: the recognizer gets the end of the stream and finishes its last
  // utterance. A file is one finished recording that ends by itself.
  void end_stream() {
    if (live_) gst_element_send_event(pipeline_, gst_event_new_eos());
  }

 private:
  // Called only from read_bus, so one task's handler calls never overlap.
  void report(std::optional<RecognitionResult> result, std::optional<RecognizerError> error) {
    handler_(result, error);
  }

  // Partial hypotheses replace each other; a final one ends an utterance (a segment).
  // At the end of the stream the last hypothesis is the final result; a stream that gave
  // none heard no speech.
  void read_bus() {
    GstBus* bus = gst_element_get_bus(pipeline_);
    std::string last;
    bool heard = false;
    while (true) {
      // Waits without a time limit, so only a message can end this loop; that is why cancel posts
      // one.
      GstMessage* message = gst_bus_timed_pop(bus, GST_CLOCK_TIME_NONE);
      if (!message) continue;
      bool done = false;
      switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ELEMENT: {
          const GstStructure* fields = gst_message_get_structure(message);
          if (!gst_structure_has_name(fields, "pocketsphinx")) break;
          const char* hypothesis = gst_structure_get_string(fields, "hypothesis");
          // The getter leaves this value alone when the field is missing, so such a hypothesis
          // counts as partial.
          gboolean final = FALSE;
          gst_structure_get_boolean(fields, "final", &final);
          // An empty hypothesis must not wipe out `last`, which the end of the stream reports
          // again.
          if (!hypothesis || !*hypothesis) break;
          heard = true;
          // Copied because the string belongs to the message, which is released below.
          last = hypothesis;
          // The element's final hypothesis ends only a segment, since more speech may follow, so
          // it sets has_metadata and not is_final. After a final "buy milk" the end of the stream
          // sends "buy milk" once more with is_final, and merge_phrase drops the repeat.
          report(RecognitionResult{.text = last, .has_metadata = final != FALSE}, std::nullopt);
          break;
        }
        case GST_MESSAGE_STATE_CHANGED:
          // Every element in the pipeline posts its own state changes; only the pipeline's own
          // says that the whole chain runs.
          if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_)) {
            GstState state;
            gst_message_parse_state_changed(message, nullptr, &state, nullptr);
            if (state == GST_STATE_PLAYING && state_.load() == 0) state_ = 1;
          }
          break;
        case GST_MESSAGE_EOS:
          state_ = 4;
          if (heard)
            report(RecognitionResult{.text = last, .is_final = true}, std::nullopt);
          else
            report(std::nullopt, kNoSpeechError);
          done = true;
          break;
        case GST_MESSAGE_ERROR: {
          GError* error = nullptr;
          // Hands over a copy of the error, which has to be freed here.
          gst_message_parse_error(message, &error, nullptr);
          state_ = 4;
          report(std::nullopt, RecognizerError{kPipelineDomain, error ? error->code : 0});
          if (error) g_error_free(error);
          done = true;
          break;
        }
        // This is the message that cancel posts.
        case GST_MESSAGE_APPLICATION:
          state_ = 3;
          report(std::nullopt, kCancelledError);
          done = true;
          break;
        default:
          break;
      }
      gst_message_unref(message);
      if (done) break;
    }
    gst_object_unref(bus);
  }

  GstElement* pipeline_;
  const bool live_;
  ResultHandler handler_;
  // 0 while starting, 1 once the pipeline plays, 3 after a cancel, 4 after the end of the stream
  // or an error. Only the bus thread writes it; other threads read it through state().
  std::atomic<int> state_{0};
  std::atomic<bool> cancelled_{false};
  std::thread bus_thread_;
};

// Keeps a plain reference to its task, so it must be stopped before the task is destroyed.
class PipelineSource final : public Source {
 public:
  explicit PipelineSource(PipelineTask& task) : task_(task) {}
  void stop() override { task_.end_stream(); }

 private:
  PipelineTask& task_;
};

// PLAYING may be reached later, so success here means only that the start was not refused at once.
// Later failures arrive as bus errors through the handler.
std::unique_ptr<Source> PipelineTask::listen() {
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    return nullptr;
  }
  return std::make_unique<PipelineSource>(*this);
}

class PocketsphinxRecognizer final : public Recognizer {
 public:
  explicit PocketsphinxRecognizer(const AudioInput& input) : input_(input) {}

  bool is_available() override { return true; }
  bool supports_on_device_recognition() override { return true; }

  // Builds source, optional parser, converters, recognizer and sink, and answers none when an
  // element is missing or the chain does not link. The request options are not read.
  std::unique_ptr<Task> start_task(const RequestOptions&, ResultHandler handler) override {
    GstElement* pipeline = gst_pipeline_new("dictation");
    GstElement* source = input_.wav_file ? gst_element_factory_make("filesrc", nullptr)
                                         : gst_element_factory_make("autoaudiosrc", nullptr);
    GstElement* parse = input_.wav_file ? gst_element_factory_make("wavparse", nullptr) : nullptr;
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* recognizer = gst_element_factory_make("pocketsphinx", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    // The factory gives null for an element that is not installed; a null `parse` is a failure
    // only for file input.
    const bool made =
        source && convert && resample && recognizer && sink && (!input_.wav_file || parse);
    if (!made) {
      // The elements are not in the pipeline yet, so each needs its own release.
      for (GstElement* element : {source, parse, convert, resample, recognizer, sink}) {
        if (element) gst_object_unref(element);
      }
      gst_object_unref(pipeline);
      return nullptr;
    }
    if (input_.wav_file) g_object_set(source, "location", input_.wav_file->c_str(), nullptr);
    // Without sync the sink does not pace buffers by the clock, so a file runs as fast as the
    // recognizer takes it. Without async the state change does not wait for a first buffer to
    // reach the sink.
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    // The pipeline owns the elements from here on, so releasing it is enough when linking fails.
    gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, recognizer, sink, nullptr);
    bool linked;
    if (parse) {
      gst_bin_add(GST_BIN(pipeline), parse);
      linked = gst_element_link_many(source, parse, convert, resample, recognizer, sink, nullptr);
    } else {
      linked = gst_element_link_many(source, convert, resample, recognizer, sink, nullptr);
    }
    if (!linked) {
      gst_object_unref(pipeline);
      return nullptr;
    }
    return std::make_unique<PipelineTask>(pipeline, !input_.wav_file, std::move(handler));
  }

 private:
  AudioInput input_;
};

class GstreamerLayer final : public RecognizerLayer {
 public:
  explicit GstreamerLayer(AudioInput input) : input_(std::move(input)) {}

  Clock& clock() override { return clock_; }
  bool declared(std::string_view) override { return true; }

  std::vector<std::string> supported_locales() override {
    // Initialisation comes first because the element lookup needs it. An empty list makes
    // Session::start fail with "language".
    if (!gstreamer_ready() || !has_element("pocketsphinx") || !model_installed()) return {};
    return {kModelLocale};
  }

  std::optional<std::string> user_region() override { return locale_region(); }

  std::unique_ptr<Recognizer> create_recognizer(const std::string& identifier) override {
    // Compares the exact spelling that supported_locales gives out; en-us would not match.
    if (identifier != kModelLocale || !gstreamer_ready()) return nullptr;
    return std::make_unique<PocketsphinxRecognizer>(input_);
  }

  // For a file this asks only whether it exists as a regular file, and no capture device is
  // needed.
  bool has_audio_device() override {
    if (input_.wav_file) {
      std::error_code error;
      return fs::is_regular_file(*input_.wav_file, error);
    }
    return gstreamer_ready() && capture_source_exists();
  }

  SpeechAuthorization speech_authorization() override { return SpeechAuthorization::Authorized; }
  // Answers before it returns, on the caller's thread.
  void request_speech_authorization(std::function<void(SpeechAuthorization)> done) override {
    done(SpeechAuthorization::Authorized);
  }
  // Nothing guards the capture source beyond its existence, which the session checks.
  MicrophoneAuthorization microphone_authorization() override {
    return MicrophoneAuthorization::Authorized;
  }
  void request_microphone_access(std::function<void(bool)> done) override { done(true); }

 private:
  AudioInput input_;
  SteadyClock clock_;
};

}  // namespace

std::unique_ptr<RecognizerLayer> make_gstreamer_layer(AudioInput input) {
  return std::make_unique<GstreamerLayer>(std::move(input));
}

}  // namespace vellacor::speech
