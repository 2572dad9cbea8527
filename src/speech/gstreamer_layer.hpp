#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "speech/recognizer_layer.hpp"

namespace vellacor::speech {

// Where the recognizer's audio comes from: the desktop's default capture source
// (PulseAudio or PipeWire through autoaudiosrc), or a WAV file that plays as one finished
// recording (tests and the benchmark).
struct AudioInput {
  std::optional<std::filesystem::path> wav_file;
};

// The recognizer on this platform: a GStreamer pipeline from the input through
// audioconvert and audioresample to the pocketsphinx element with its installed en-US
// model. There are no usage declarations or speech permission on Linux, and the
// microphone counts as granted whenever a capture source exists.
std::unique_ptr<RecognizerLayer> make_gstreamer_layer(AudioInput input = {});

}  // namespace vellacor::speech
