// Prints the recognizer's real-time factor on the spoken test sentence: the time from the
// open session (pipeline and model loaded, audio flowing) to its transcript, over the
// sentence's length. Opening the session, mostly loading the model, is printed beside it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "speech/dictation.hpp"
#include "speech/gstreamer_layer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vellacor::speech;

// The length of a PCM WAV file from its header (data bytes over bytes per second).
double seconds_of(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> header(44);
  file.read(reinterpret_cast<char*>(header.data()), 44);
  auto u32 = [&](int at) {
    return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | header[at + 3] << 24;
  };
  return static_cast<double>(u32(40)) / u32(28);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path sentence = argc > 1 ? fs::path(argv[1]) : fs::path(SPEECH_BENCH_WAV);
  const double length = seconds_of(sentence);
  std::vector<double> runs, opens;
  std::string transcript;
  for (int run = 0; run < 5; ++run) {
    SpeechState state(make_gstreamer_layer({.wav_file = sentence}));
    const auto begin = std::chrono::steady_clock::now();
    auto number = speech_start(state, "en-US", std::nullopt);
    if (!number) return std::fprintf(stderr, "speech_start: %s\n", number.error()), 1;
    const auto opened = std::chrono::steady_clock::now();
    opens.push_back(std::chrono::duration<double>(opened - begin).count());
    auto phrases = speech_stop(state, *number);
    if (!phrases) return std::fprintf(stderr, "speech_stop: %s\n", phrases.error()), 1;
    runs.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count());
    transcript.clear();
    for (const auto& phrase : *phrases) transcript += phrase + " ";
  }
  std::ranges::sort(runs);
  std::ranges::sort(opens);
  const double median = runs[runs.size() / 2];
  std::printf(
      "dictation of a %.2f s sentence: recognition median %.0f ms, real-time factor %.2f "
      "(aim <= 0.5); opening the session %.0f ms; heard \"%s\"\n",
      length, median * 1000, median / length, opens[opens.size() / 2] * 1000, transcript.c_str());
}
