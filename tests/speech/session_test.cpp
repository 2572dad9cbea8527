/*
 * Exercises starting a speech session, feeding it recognizer results and stopping it, all against
 * a FakeLayer in place of the platform. A test first sets the layer's fields to choose what the
 * platform reports, then starts a session, and may push results through the layer's handler or
 * schedule them on its fake clock. Limits are checked as exact fake-clock durations, and the order
 * of platform calls is read from the layer's journal. Result and error handling is also tested
 * directly on a Progress, without any session.
 */
#include "speech/session.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "speech/fake_recognizer.hpp"

namespace vellacor::speech {
namespace {

using namespace std::chrono_literals;
using testing::FakeLayer;

// Neither flag is set, so the text is provisional and the next result may replace it.
RecognitionResult partial(std::string text) {
  return {.text = std::move(text)};
}
// Metadata without the final flag marks a finished stretch of speech, which goes into the phrases
// while listening goes on.
RecognitionResult segment(std::string text) {
  return {.text = std::move(text), .has_metadata = true};
}
// The final flag alone is enough to finish the session's progress; no metadata is set here.
RecognitionResult final_result(std::string text) {
  return {.text = std::move(text), .is_final = true};
}

// Start's checks, in order: each row breaks one prerequisite (and everything before it
// holds), and names the code and whether a prompt was shown.
struct Check {
  const char* name;
  // Changes a fresh layer that would otherwise start. A row may also break a later check with a
  // different code, so the code that comes back shows which check ran first.
  std::function<void(FakeLayer&)> breaks;
  const char* code;
  // Fake-clock time that start may use before failing: zero where a check fails at once, 120 s
  // where a prompt is never answered.
  std::chrono::milliseconds waited = 0ms;
};

class StartChecks : public ::testing::TestWithParam<Check> {};

TEST_P(StartChecks, FailWithTheFirstBrokenCheck) {
  FakeLayer layer;
  GetParam().breaks(layer);
  auto session = Session::start(layer, "en-US");
  // Must be fatal, because the next line reads the error, which exists only on a failed start.
  ASSERT_FALSE(session) << GetParam().name;
  EXPECT_STREQ(session.error(), GetParam().code) << GetParam().name;
  EXPECT_EQ(layer.fake_clock.elapsed(), GetParam().waited) << GetParam().name;
}

// Rows follow the order of the checks: usage declaration, locale, recognizer creation, device,
// speech permission, recognizer availability, microphone permission, audio start. When moving a
// check in start, move its row and change the extra breakage that pins its place.
INSTANTIATE_TEST_SUITE_P(
    Order, StartChecks,
    ::testing::Values(
        Check{"microphone usage undeclared",
              [](FakeLayer& l) {
                l.declares_microphone = false;
                l.device = false;  // the declaration is checked before the device
                // Nobody answers this prompt, so asking before the declaration check would use 120
                // s instead of the expected 0.
                l.speech = SpeechAuthorization::NotDetermined;
              },
              "unavailable"},
        Check{"no locale",
              [](FakeLayer& l) {
                l.locales = {"fr_FR"};
                // The missing device alone would give "microphone"; getting "language" proves the
                // locale is settled first.
                l.device = false;
              },
              "language"},
        Check{"recognizer not created",
              [](FakeLayer& l) {
                l.recognizer_created = false;
                l.device = false;
              },
              "language"},
        Check{"no device",
              [](FakeLayer& l) {
                l.device = false;
                // Device comes before permission: a denied permission checked first would answer
                // "privacy".
                l.speech = SpeechAuthorization::Denied;
              },
              "microphone"},
        Check{"speech denied",
              [](FakeLayer& l) {
                l.speech = SpeechAuthorization::Denied;
                // An unavailable recognizer would answer "unavailable", so "privacy" shows that
                // permission is decided before availability.
                l.available = false;
              },
              "privacy"},
        Check{"speech restricted", [](FakeLayer& l) { l.speech = SpeechAuthorization::Restricted; },
              "privacy"},
        Check{"speech prompt refused",
              [](FakeLayer& l) {
                l.speech = SpeechAuthorization::NotDetermined;
                // A refusal that arrives at once ends the wait, so this row keeps the default of 0
                // ms, unlike the unanswered prompt below.
                l.speech_answer = SpeechAuthorization::Denied;
              },
              "privacy"},
        Check{"speech prompt unanswered",
              [](FakeLayer& l) { l.speech = SpeechAuthorization::NotDetermined; }, "privacy", 120s},
        Check{"recognizer unavailable",
              [](FakeLayer& l) {
                l.available = false;
                // Availability is expected to win over the denied microphone, which would answer
                // "microphone".
                l.microphone = MicrophoneAuthorization::Denied;
              },
              "unavailable"},
        Check{"microphone denied",
              [](FakeLayer& l) { l.microphone = MicrophoneAuthorization::Denied; }, "microphone"},
        Check{"microphone restricted",
              [](FakeLayer& l) { l.microphone = MicrophoneAuthorization::Restricted; },
              "microphone"},
        Check{"microphone prompt refused",
              [](FakeLayer& l) {
                l.microphone = MicrophoneAuthorization::NotDetermined;
                l.microphone_answer = false;
              },
              "microphone"},
        Check{"microphone prompt unanswered",
              [](FakeLayer& l) { l.microphone = MicrophoneAuthorization::NotDetermined; },
              "microphone", 120s},
        Check{"audio does not start", [](FakeLayer& l) { l.audio_starts = false; }, "microphone"}));

// Both permissions begin undecided and are granted through their prompts, so start must go through
// both and still succeed.
TEST(SessionStart, PromptsOnlyWhenNotDeterminedAndPassesWithBothGrants) {
  FakeLayer layer;
  layer.speech = SpeechAuthorization::NotDetermined;
  layer.speech_answer = SpeechAuthorization::Authorized;
  layer.microphone = MicrophoneAuthorization::NotDetermined;
  layer.microphone_answer = true;
  // Without on-device support the request must not demand it, which the last check on this request
  // verifies.
  layer.on_device = false;
  auto session = Session::start(layer, "en");
  ASSERT_TRUE(session) << session.error();
  EXPECT_TRUE(layer.journal->has("speech prompt"));
  EXPECT_TRUE(layer.journal->has("microphone prompt"));
  // The bare language "en" has to be resolved to a full locale before the recognizer is made.
  EXPECT_TRUE(layer.journal->has("recognizer en_US"));
  ASSERT_TRUE(layer.request);
  EXPECT_TRUE(layer.request->dictation_hint);
  EXPECT_TRUE(layer.request->adds_punctuation);
  EXPECT_FALSE(layer.request->requires_on_device);

  // A second layer has its own journal, so the prompt recorded above cannot hide one shown here. A
  // permission already denied must fail without asking again.
  FakeLayer denied;
  denied.speech = SpeechAuthorization::Denied;
  EXPECT_FALSE(Session::start(denied, "en"));
  EXPECT_FALSE(denied.journal->has("speech prompt"));
}

TEST(SessionStart, ChoosesALocaleWithoutAUserRegion) {
  FakeLayer layer;
  layer.region.reset();
  // en_GB is listed first and en-CA is not offered, so picking en_US shows that list order does
  // not decide when there is no region to go by.
  layer.locales = {"en_GB", "en_US"};
  ASSERT_TRUE(Session::start(layer, "en-CA"));
  EXPECT_TRUE(layer.journal->has("recognizer en_US"));
}

TEST(SessionStart, AnEarlyErrorEndsTheSessionWithItsCode) {
  FakeLayer layer;
  layer.on_listen = [&](ResultHandler& handler) {
    // The callback holds the handler by reference, so the handler must still exist when the clock
    // reaches 200 ms. That moment lies inside the 500 ms start window.
    layer.fake_clock.at(200ms, [&] {
      handler(std::nullopt, RecognizerError{"NSURLErrorDomain", -1001});
    });
  };
  auto session = Session::start(layer, "en-US");
  ASSERT_FALSE(session);
  EXPECT_STREQ(session.error(), "network");
  // Start returns when the error arrives instead of using up the rest of the 500 ms.
  EXPECT_EQ(layer.fake_clock.elapsed(), 200ms);
  // A failed start hands no session to the caller, so it has to stop the audio and cancel the task
  // itself.
  EXPECT_TRUE(layer.journal->has("audio stopped"));
  EXPECT_TRUE(layer.journal->has("task cancelled"));
}

TEST(SessionStart, WaitsAtMostHalfASecondAndOnlyWhileTheTaskStarts) {
  FakeLayer layer;
  ASSERT_TRUE(Session::start(layer, "en-US"));
  // With no error and a task that stays in its starting state, the whole window is used.
  EXPECT_EQ(layer.fake_clock.elapsed(), 500ms);

  // An error after the task left its starting state is only seen at stop.
  FakeLayer running;
  // Set before start, so there is nothing to wait for and start returns at 0 ms, ahead of the
  // error scheduled for 200 ms.
  running.task_state = 1;
  running.on_listen = [&](ResultHandler& handler) {
    running.fake_clock.at(200ms, [&] {
      handler(std::nullopt, RecognizerError{"SFSpeechErrorDomain", 12});
    });
  };
  auto session = Session::start(running, "en-US");
  ASSERT_TRUE(session);
  EXPECT_EQ(running.fake_clock.elapsed(), 0ms);
  // Stop takes ownership of the session, and the clock moves on during its wait, which is when the
  // scheduled error is delivered.
  auto stopped = Session::stop(std::move(*session));
  ASSERT_FALSE(stopped);
  EXPECT_STREQ(stopped.error(), "network");
}

struct Mapping {
  const char* domain;
  long code;
  // Empty for an error that is ignored: it finishes the progress but records no code.
  std::optional<std::string> recorded;
};

class ErrorMapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(ErrorMapping, RecordsTheShortCodeAndFinishes) {
  const auto& m = GetParam();
  Progress progress;
  // Seeds an earlier code so that the test can tell whether an ignored error leaves it in place.
  progress.error = "unavailable";
  handle_result(progress, std::nullopt, RecognizerError{m.domain, m.code});
  EXPECT_TRUE(progress.finished);
  // A mapped code replaces an earlier one; an ignored error leaves it.
  EXPECT_EQ(std::string(*progress.error), m.recorded.value_or("unavailable"));
  // Needed beside the check above: a row that records "unavailable" looks the same there as an
  // ignored error, since the seed has that value. The direct mapping tells them apart.
  auto mapped = map_recognizer_error({m.domain, m.code});
  EXPECT_EQ(mapped ? std::optional<std::string>(*mapped) : std::nullopt, m.recorded);
}

// Domain and code count together: 203 is "noSpeech" in one domain and "unavailable" in another.
// Domains match by exact case, and a pair with no rule of its own falls back to "unavailable".
INSTANTIATE_TEST_SUITE_P(Table, ErrorMapping,
                         ::testing::Values(Mapping{"kAFAssistantErrorDomain", 203, "noSpeech"},
                                           Mapping{"kAFAssistantErrorDomain", 1110, "noSpeech"},
                                           Mapping{"kAFAssistantErrorDomain", 216, std::nullopt},
                                           Mapping{"kAFAssistantErrorDomain", 301, std::nullopt},
                                           Mapping{"kAFAssistantErrorDomain", 1700, "unavailable"},
                                           Mapping{"kLSRErrorDomain", 301, std::nullopt},
                                           Mapping{"kLSRErrorDomain", 203, "unavailable"},
                                           Mapping{"SFSpeechErrorDomain", 12, "network"},
                                           Mapping{"SFSpeechErrorDomain", 1, "unavailable"},
                                           Mapping{"NSURLErrorDomain", -1009, "network"},
                                           Mapping{"nsurlerrordomain", -1009, "unavailable"},
                                           Mapping{"GStreamer", 5, "unavailable"}));

TEST(ResultHandling, PartialsWaitSegmentsMergeAndTheFinalFinishes) {
  Progress progress;
  handle_result(progress, partial("buy"), std::nullopt);
  handle_result(progress, partial("buy milk"), std::nullopt);
  // Each partial carries the whole text so far, so it replaces the one before it instead of being
  // appended.
  EXPECT_EQ(progress.partial, "buy milk");
  EXPECT_TRUE(progress.phrases.empty());
  handle_result(progress, segment("Buy milk."), std::nullopt);
  // The segment takes over from the partial. If the partial stayed, stop would count the same
  // words twice.
  EXPECT_EQ(progress.partial, "");
  EXPECT_FALSE(progress.finished);
  // The final result repeats the segment: stored once.
  handle_result(progress, final_result("Buy milk."), std::nullopt);
  EXPECT_EQ(progress.phrases, std::vector<std::string>{"Buy milk."});
  EXPECT_TRUE(progress.finished);
  EXPECT_FALSE(progress.error);
}

// The text must be stored even though the same call brings an error; returning early on the error
// would lose "Call mom".
TEST(ResultHandling, AResultAndAnErrorInOneCallBothCount) {
  Progress progress;
  handle_result(progress, segment("Call mom"), RecognizerError{"kAFAssistantErrorDomain", 1110});
  EXPECT_EQ(progress.phrases, std::vector<std::string>{"Call mom"});
  EXPECT_STREQ(*progress.error, "noSpeech");
  EXPECT_TRUE(progress.finished);
}

// Starts sessions on a shared layer and remembers when each start returned. The layer belongs to
// the fixture, so it outlives the sessions the tests hold.
class SessionStop : public ::testing::Test {
 protected:
  std::unique_ptr<Session> start() {
    auto session = Session::start(layer, "en-US");
    // ASSERT macros return without a value and cannot be used in a function that returns one,
    // hence EXPECT.
    EXPECT_TRUE(session);
    // Start itself can use fake-clock time, 500 ms with the default layer, so stop is measured
    // from here.
    start_time = layer.fake_clock.elapsed();
    return std::move(*session);
  }
  FakeLayer layer;
  std::chrono::milliseconds start_time{};
};

TEST_F(SessionStop, EndsTheAudioAndAnswersTheFinalPhrases) {
  auto session = start();
  layer.handler(segment("Buy milk"), std::nullopt);
  // The clock takes absolute times, so this falls one second into stop's wait.
  layer.fake_clock.at(start_time + 1s,
                      [&] { layer.handler(final_result("Buy milk and eggs"), std::nullopt); });
  auto phrases = Session::stop(std::move(session));
  ASSERT_TRUE(phrases);
  // The final text extends the segment "Buy milk" and replaces it, leaving one phrase instead of
  // two.
  EXPECT_EQ(*phrases, std::vector<std::string>{"Buy milk and eggs"});
  EXPECT_EQ(layer.fake_clock.elapsed() - start_time, 1s);
  auto& calls = layer.journal->calls;
  // Position of a call's first entry in the journal; a lower number means an earlier call.
  auto at = [&](const char* call) { return std::ranges::find(calls, call) - calls.begin(); };
  EXPECT_LT(at("audio stopped"), at("audio ended"));
  EXPECT_LT(at("audio ended"), at("task cancelled"));
}

TEST_F(SessionStop, ASlowRecognizerGetsFourSecondsThenThePartialCounts) {
  auto session = start();
  layer.handler(segment("Buy milk."), std::nullopt);
  layer.handler(partial("Call mom"), std::nullopt);
  // One second past the four that stop allows, so "late" must not reach the answer.
  layer.fake_clock.at(start_time + 5s, [&] { layer.handler(final_result("late"), std::nullopt); });
  auto phrases = Session::stop(std::move(session));
  ASSERT_TRUE(phrases);
  // With no final result, the open partial is added after the stored segment.
  EXPECT_EQ(*phrases, (std::vector<std::string>{"Buy milk.", "Call mom"}));
  EXPECT_EQ(layer.fake_clock.elapsed() - start_time, 4s);
}

TEST_F(SessionStop, AnswersTheCodeOnlyWhenNothingWasRecognised) {
  auto session = start();
  // The error finishes the progress with no text stored, so stop has only the code to answer with.
  layer.handler(std::nullopt, RecognizerError{"kAFAssistantErrorDomain", 203});
  auto nothing = Session::stop(std::move(session));
  ASSERT_FALSE(nothing);
  EXPECT_STREQ(nothing.error(), "noSpeech");

  // Starts again on the same layer, which also renews the handler and start_time for the second
  // half.
  session = start();
  layer.handler(segment("Pay rent"), std::nullopt);
  layer.handler(std::nullopt, RecognizerError{"SFSpeechErrorDomain", 12});
  auto some = Session::stop(std::move(session));
  // One stored phrase outweighs the "network" code: stop succeeds and the code is not reported.
  ASSERT_TRUE(some);
  EXPECT_EQ(*some, std::vector<std::string>{"Pay rent"});
}

TEST_F(SessionStop, ACancellationOnlyFinishes) {
  auto session = start();
  // Cancellation records no code, so stop succeeds with an empty list instead of failing.
  layer.handler(std::nullopt, kCancelledError);
  auto phrases = Session::stop(std::move(session));
  ASSERT_TRUE(phrases);
  EXPECT_TRUE(phrases->empty());
  // The progress was already finished before stop, so none of the four seconds is used.
  EXPECT_EQ(layer.fake_clock.elapsed(), start_time);
}

}  // namespace
}  // namespace vellacor::speech
