/*
 * Drives speech_start, speech_stop and speech_cancel against a scripted recognizer on a fake
 * clock, so no microphone or real waiting is needed. The calls of a test share one SpeechState:
 * started counts the accepted starts and gives them their numbers, active holds the running
 * session, and cancelled_through is the highest number cancelled. A test plays the recognizer by
 * calling layer->handler, which is replaced whenever a session starts its task.
 */
#include "speech/dictation.hpp"

#include <gtest/gtest.h>

#include <future>
#include <latch>

#include "speech/fake_recognizer.hpp"

namespace vellacor::speech {
namespace {

using testing::FakeLayer;

class Dictation : public ::testing::Test {
 protected:
  Dictation() {
    auto owned = std::make_unique<FakeLayer>();
    // The state takes ownership of the layer just below, so the plain pointer is taken before the
    // move and is valid only as long as state is.
    layer = owned.get();
    layer->task_state = 1;
    state.emplace(std::move(owned));
  }

  std::optional<std::uint64_t> active() {
    // Tests also run starts on another thread, so active is read under the lock of the state.
    std::lock_guard guard(state->lock);
    if (!state->active) return std::nullopt;
    return state->active->number;
  }

  // Starts a session whose opening holds until the returned function is called.
  std::pair<std::future<Outcome<std::uint64_t>>, std::function<void()>> held_start() {
    auto opening = std::make_shared<std::latch>(1);
    auto release = std::make_shared<std::latch>(1);
    layer->while_opening = [opening, release] {
      opening->count_down();
      release->wait();
    };
    auto started = std::async(std::launch::async,
                              [this] { return speech_start(*state, "en-US", std::nullopt); });
    // Returning only once the other thread is inside create_recognizer guarantees that the held
    // start already has its number, so the next start gets 2.
    opening->wait();
    layer->while_opening = nullptr;
    return {std::move(started), [release] { release->count_down(); }};
  }

  FakeLayer* layer;
  std::optional<SpeechState> state;
};

TEST_F(Dictation, NumbersStartsThatPassValidationFromOne) {
  // The missing device is noticed after validation, so this failed start still uses up number 1
  // and the next one gets 2.
  layer->device = false;
  auto first = speech_start(*state, "en-US", std::nullopt);
  ASSERT_FALSE(first);
  EXPECT_STREQ(first.error(), "microphone");
  layer->device = true;
  EXPECT_EQ(speech_start(*state, "en-US", "online"), 2u);
  EXPECT_EQ(speech_start(*state, "en-US", "offline"), 3u);
  EXPECT_EQ(active(), 3u);
}

TEST_F(Dictation, RefusesBadArgumentsWithoutCounting) {
  struct Case {
    std::string locale;
    std::optional<std::string> mode;
    bool accepted;
  };
  // The limit is 35 bytes, not characters: each 語 takes 3 bytes in UTF-8, so 11 + 8 * 3 = 35
  // passes and 12 + 8 * 3 = 36 does not. A mode may be absent, but a given one must match exactly,
  // so "Online" and the empty string are refused.
  const Case cases[] = {
      {"", std::nullopt, false},
      {std::string(35, 'a'), std::nullopt, true},
      {std::string(36, 'a'), std::nullopt, false},
      {std::string(11, 'a') + "語語語語語語語語", std::nullopt, true},  // 35 bytes
      {std::string(12, 'a') + "語語語語語語語語", std::nullopt, false},
      {"en-US", "Online", false},
      {"en-US", "", false},
      {"en-US", "offline", true},
  };
  std::uint64_t counted = 0;
  // All rows share one state, so the count carries over: the three accepted rows bring started to
  // 3, and a refused row must leave it where it was.
  for (const auto& c : cases) {
    auto number = speech_start(*state, c.locale, c.mode);
    if (c.accepted) {
      // A tag that passes validation but names no locale fails later, counted.
      EXPECT_TRUE(number || std::string(number.error()) == "language") << c.locale;
      ++counted;
    } else {
      ASSERT_FALSE(number) << c.locale;
      EXPECT_STREQ(number.error(), "unavailable") << c.locale;
    }
    EXPECT_EQ(state->started.load(), counted) << c.locale;
  }
}

TEST_F(Dictation, ANewerStartEndsTheRunningSession) {
  ASSERT_EQ(speech_start(*state, "en-US", std::nullopt), 1u);
  layer->handler(RecognitionResult{.text = "first", .has_metadata = true}, std::nullopt);
  ASSERT_EQ(speech_start(*state, "en-US", std::nullopt), 2u);
  EXPECT_TRUE(layer->journal->has("task cancelled"));
  // A stale stop leaves the newer session running.
  auto stale = speech_stop(*state, 1);
  ASSERT_FALSE(stale);
  EXPECT_STREQ(stale.error(), "unavailable");
  EXPECT_EQ(active(), 2u);
  // The second start replaced the handler, so this result reaches session 2. Its phrases hold only
  // "second", which shows that "first" was not carried over.
  layer->handler(RecognitionResult{.text = "second", .is_final = true}, std::nullopt);
  auto phrases = speech_stop(*state, 2);
  ASSERT_TRUE(phrases);
  EXPECT_EQ(*phrases, std::vector<std::string>{"second"});
  EXPECT_EQ(active(), std::nullopt);
  // The same number again, or a stop without a number: nothing to stop.
  EXPECT_FALSE(speech_stop(*state, 2));
  EXPECT_FALSE(speech_stop(*state, std::nullopt));
}

TEST_F(Dictation, AnOfflineStartEndsTheRunningSessionToo) {
  ASSERT_EQ(speech_start(*state, "en-US", std::nullopt), 1u);
  // With English gone the second start fails on its language, yet session 1 is over: the running
  // session is ended even when its successor never opens.
  layer->locales = {"fr_FR"};
  auto offline = speech_start(*state, "en-US", "offline");
  ASSERT_FALSE(offline);
  EXPECT_STREQ(offline.error(), "language");
  EXPECT_EQ(active(), std::nullopt);
}

TEST_F(Dictation, AStartStillOpeningLosesToANewerStart) {
  auto [first, release] = held_start();
  // Start 1 is still held inside create_recognizer, so start 2 overtakes it. Released any earlier,
  // start 1 could finish opening and there would be no overlap to test.
  ASSERT_EQ(speech_start(*state, "en-US", std::nullopt), 2u);
  release();
  auto outcome = first.get();
  ASSERT_FALSE(outcome);
  EXPECT_STREQ(outcome.error(), "cancelled");
  EXPECT_EQ(active(), 2u);
}

TEST_F(Dictation, ACancelWhileOpeningCancelsTheStartButNeverALaterOne) {
  auto [first, release] = held_start();
  // A cancel without a number reaches only the starts numbered so far, here 1. The held start
  // finds itself cancelled once released, while the later start, number 2, lies above the mark and
  // runs.
  ASSERT_TRUE(speech_cancel(*state, std::nullopt));
  release();
  auto outcome = first.get();
  ASSERT_FALSE(outcome);
  EXPECT_STREQ(outcome.error(), "cancelled");
  EXPECT_EQ(active(), std::nullopt);
  EXPECT_EQ(speech_start(*state, "en-US", std::nullopt), 2u);
  EXPECT_EQ(active(), 2u);
}

TEST_F(Dictation, CancelTargetsTheNumberAndOlderOnes) {
  ASSERT_TRUE(speech_cancel(*state, std::nullopt));  // nothing running: still null
  ASSERT_EQ(speech_start(*state, "en-US", std::nullopt), 1u);
  ASSERT_EQ(speech_start(*state, "en-US", std::nullopt), 2u);
  // Unlike a stale stop, which gives "unavailable", a stale cancel succeeds and does nothing.
  ASSERT_TRUE(speech_cancel(*state, 1));  // stale: the newer session keeps running
  EXPECT_EQ(active(), 2u);
  ASSERT_TRUE(speech_cancel(*state, 0));
  EXPECT_EQ(active(), 2u);
  // A number beyond the starts counts as the last start: it cannot pre-cancel.
  ASSERT_TRUE(speech_cancel(*state, 99));
  EXPECT_EQ(active(), std::nullopt);
  // The 99 was cut down to 2, the number of starts so far. Had 99 been kept, the next start,
  // number 3, would already count as cancelled.
  EXPECT_EQ(state->cancelled_through.load(), 2u);
  EXPECT_EQ(speech_start(*state, "en-US", std::nullopt), 3u);
  // The watermark never goes down.
  ASSERT_TRUE(speech_cancel(*state, 1));
  EXPECT_EQ(state->cancelled_through.load(), 2u);
  EXPECT_EQ(active(), 3u);
}

TEST_F(Dictation, StopWaitsAtMostFourSecondsForTheFinalResult) {
  ASSERT_EQ(speech_start(*state, "en-US", std::nullopt), 1u);
  layer->handler(RecognitionResult{.text = "Pay rent"}, std::nullopt);
  // Read after the start, so that time spent waiting inside speech_start does not count towards
  // the four seconds.
  const auto before = layer->fake_clock.elapsed();
  // The only result so far is not final and no event is scheduled on the fake clock, so the stop
  // uses up its whole limit and then returns the partial text. The clock jumps forward, so the
  // test does not really wait.
  auto phrases = speech_stop(*state, std::nullopt);
  ASSERT_TRUE(phrases);
  EXPECT_EQ(*phrases, std::vector<std::string>{"Pay rent"});
  EXPECT_EQ(layer->fake_clock.elapsed() - before, std::chrono::seconds(4));
}

TEST(SpeechSettings, NoPageOpensOnThisPlatform) {
  // The three names give the same error, so a caller here cannot tell a known page from a misspelt
  // one.
  for (const char* page : {"privacy", "language", "Privacy"}) {
    auto opened = open_speech_settings(page);
    ASSERT_FALSE(opened);
    EXPECT_STREQ(opened.error(), "unavailable");
  }
}

}  // namespace
}  // namespace vellacor::speech
