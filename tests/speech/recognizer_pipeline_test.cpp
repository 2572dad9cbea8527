#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "speech/dictation.hpp"
#include "speech/gstreamer_layer.hpp"

namespace vellacor::speech {
namespace {

// "remind me to buy milk tomorrow", spoken by espeak-ng:
//   espeak-ng -v en-us+klatt -s 150 -w remind-buy-milk.wav "remind me to buy milk tomorrow"
const std::filesystem::path kSentence =
    std::filesystem::path(__FILE__).parent_path() / "fixtures/remind-buy-milk.wav";

std::string joined(const std::vector<std::string>& phrases) {
  std::string text;
  for (const auto& phrase : phrases) text += phrase + " ";
  return text;
}

TEST(RecognizerPipeline, TranscribesASpokenSentenceFromTheInjectedSource) {
  SpeechState state(make_gstreamer_layer({.wav_file = kSentence}));
  auto number = speech_start(state, "en-US", std::nullopt);
  ASSERT_TRUE(number) << number.error();
  auto phrases = speech_stop(state, *number);
  ASSERT_TRUE(phrases) << phrases.error();
  const auto text = joined(*phrases);
  for (const char* word : {"buy", "milk", "tomorrow"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word << " missing from: " << text;
  }
}

TEST(RecognizerPipeline, OnlyTheInstalledEnglishModelIsALanguage) {
  SpeechState state(make_gstreamer_layer({.wav_file = kSentence}));
  auto chinese = speech_start(state, "zh-TW", std::nullopt);
  ASSERT_FALSE(chinese);
  EXPECT_STREQ(chinese.error(), "language");
  // Any English tag falls back to the en-US model.
  auto british = speech_start(state, "en-GB", "offline");
  ASSERT_TRUE(british) << british.error();
  ASSERT_TRUE(speech_cancel(state, std::nullopt));
}

TEST(RecognizerPipeline, NoCaptureSourceIsAMicrophoneFailure) {
  SpeechState state(make_gstreamer_layer({.wav_file = kSentence.parent_path() / "absent.wav"}));
  auto number = speech_start(state, "en-US", std::nullopt);
  ASSERT_FALSE(number);
  EXPECT_STREQ(number.error(), "microphone");
}

TEST(RecognizerPipeline, SilenceHearsNoSpeech) {
  // A WAV header with a quarter second of zero samples at 16 kHz.
  const auto path = std::filesystem::temp_directory_path() / "vellacor-silence.wav";
  {
    const std::uint32_t samples = 4000, data = samples * 2;
    std::string wav = "RIFF";
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) wav += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint16_t v) {
      wav += char(v & 0xff);
      wav += char(v >> 8);
    };
    u32(36 + data);
    wav += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(16000), u32(32000), u16(2), u16(16);
    wav += "data";
    u32(data);
    wav.append(data, '\0');
    std::ofstream(path, std::ios::binary) << wav;
  }
  SpeechState state(make_gstreamer_layer({.wav_file = path}));
  // So short a file can end while the start still waits for an early failure.
  std::string code;
  if (auto number = speech_start(state, "en-US", std::nullopt)) {
    auto phrases = speech_stop(state, *number);
    code = phrases ? "phrases" : phrases.error();
  } else {
    code = number.error();
  }
  std::filesystem::remove(path);
  EXPECT_EQ(code, "noSpeech");
}

}  // namespace
}  // namespace vellacor::speech
