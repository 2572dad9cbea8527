/*
 * Runs the sign-in listener against real loopback sockets while its clock, pauses and thread come
 * from a headless shell. A test connects a client, sends bytes, steps the shell with advance() so
 * the listener takes its next poll, then reads the answer and the recorded events. Socket traffic
 * and the Trickler run in real time, so tests that bound real time read steady_clock themselves.
 * Starts and cancels meet in the app's oauth_access state, through its busy flag and its
 * generation counter.
 */
#include "oauth/loopback_listener.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

#include "app/app.hpp"
#include "oauth/callback_answer.hpp"
#include "support/headless_program.hpp"

namespace vellacor::oauth {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// The listener's pause between polls. Tests step by the same amount to let it take one more.
constexpr auto kPoll = 100ms;

// A port that was free a moment ago, for tests that need the same port twice.
std::uint16_t free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed address leaves the port at 0, which tells the kernel to choose a free one;
  // getsockname then reads back its choice.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// A client connection to the listener, made from `from` (the loopback address by default).
class Client {
 public:
  explicit Client(std::uint16_t port, in_addr from = {htonl(INADDR_LOOPBACK)}) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = from;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding before connecting fixes the source address that the listener sees as its peer. A
    // failure is kept in connected_ instead of failing the test, because one test has to skip when
    // the machine cannot make such a connection.
    connected_ = bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                 connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    // Ten seconds of real time, so that answer() returns instead of hanging the test if the
    // listener never closes the connection.
    const timeval timeout{.tv_sec = 10, .tv_usec = 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~Client() { close(fd_); }
  // A copy would close the same descriptor a second time.
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  void send_text(std::string_view bytes) {
    // MSG_NOSIGNAL turns a write to a connection the listener has already closed into an error
    // return; without it SIGPIPE would end the whole test program.
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Closes the sending direction alone: the listener sees the end of the request while the answer
  // can still be read.
  void end_stream() { shutdown(fd_, SHUT_WR); }
  // Whether any answer has arrived yet, without waiting for one.
  bool answered() {
    char byte;
    // MSG_PEEK leaves the byte in place for a later answer(). A closed stream gives 0 and an empty
    // one -1, and both count as not answered.
    return recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }
  // Everything the listener answers, up to the end of the stream.
  std::string answer() {
    std::string received;
    char piece[4096];
    // Stops at the end of the stream, at an error or at the receive timeout, so a connection
    // closed without an answer gives an empty text.
    for (ssize_t got; (got = recv(fd_, piece, sizeof piece, 0)) > 0;) received.append(piece, got);
    return received;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// A client that sends its request one byte every 300 ms of real time, for up to 6 seconds.
class Trickler {
 public:
  Trickler(std::uint16_t port, std::string request) : client_(port) {
    thread_ = std::thread([this, request = std::move(request)] {
      std::unique_lock lock(mutex_);
      // Twenty bytes at 300 ms each make the 6 seconds.
      for (std::size_t next = 0; next < request.size() && next < 20; ++next) {
        client_.send_text(request.substr(next, 1));
        // Waiting releases the mutex, which lets the destructor set stop_ and end the pause early.
        if (stopped_.wait_for(lock, 300ms, [this] { return stop_; })) return;
      }
    });
  }
  ~Trickler() {
    {
      // Setting the flag under the mutex keeps the thread from missing the wake-up between testing
      // stop_ and going to sleep.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    stopped_.notify_all();
    // The thread uses the client, the mutex and the flag, so it must have ended before those
    // members are destroyed.
    thread_.join();
  }

 private:
  Client client_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread thread_;
};

class OAuthListener : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a shell that
  // did not start.
  void SetUp() override { ASSERT_TRUE(run_.shell.start().has_value()); }
  // A listener still waiting at the end stops at its next poll; the shell wakes it and
  // joins its thread when it goes away.
  void TearDown() override { ++app().state.oauth_access.generation; }

  App& app() { return run_.program.app(); }
  shell::HeadlessShell& shell() { return run_.shell; }

  // The listener on the shell's stepped clock and threads, on any free port by default.
  ListenerRuntime runtime(std::uint16_t port = 0) {
    // The lambdas capture the shell itself through this reference, not the local name, so they
    // remain valid after runtime() returns and for as long as the fixture lives.
    auto& shell = run_.shell;
    return ListenerRuntime{
        .port = port,
        .poll = kPoll,
        .now = [&shell] { return std::chrono::steady_clock::time_point(shell.now()); },
        .sleep = [&shell](std::chrono::milliseconds pause) { shell.sleep_for(pause); },
        .start_thread =
            [&shell](std::function<void()> body) {
              shell.start_thread(std::move(body));
              return true;
            },
    };
  }

  Loopback start(std::uint16_t port = 0) {
    auto loopback = start_oauth_loopback(app(), runtime(port));
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. After a failure
    // the caller gets an empty Loopback and goes on.
    EXPECT_TRUE(loopback) << loopback.error();
    return loopback.value_or(Loopback{});
  }

  // Sends a whole request and lets the listener take one poll; answers what it sent back.
  std::string exchange(std::uint16_t port, std::string_view request) {
    Client client(port);
    EXPECT_TRUE(client.connected());
    client.send_text(request);
    client.end_stream();
    // The request and its end are sent before this step, so a single poll finds both. Ending the
    // stream is also what lets a request without a complete header, even an empty one, be judged
    // at once.
    shell().advance(kPoll);
    return client.answer();
  }

  std::vector<shell::HeadlessShell::Event> sign_in_events() const {
    std::vector<shell::HeadlessShell::Event> found;
    // Keeps just the two sign-in events, so other events of the program do not disturb the counts.
    // The list covers the whole test so far, which is why later checks still expect 1 and not 0.
    for (auto& event : run_.shell.events()) {
      if (event.name == kCallbackEvent || event.name == kTimeoutEvent) found.push_back(event);
    }
    return found;
  }

 private:
  // Declared before run_, so the data folder is set up before the program is built and outlives it
  // on the way down.
  testing::TempDataHome home_;
  testing::HeadlessProgram run_;
};

struct Address {
  std::uint16_t port = 0;
  std::string path;
};

Address address_of(const Loopback& loopback) {
  static const std::regex form("http://127\\.0\\.0\\.1:([0-9]+)(/auth/[0-9a-f]{32})");
  std::smatch match;
  // The whole address must match: this host, a port, and a nonce of 32 lower-case hex digits.
  // Anything else gives port 0 and an empty path, which the tests then trip over.
  if (!std::regex_match(loopback.redirect_uri, match, form)) return {};
  return {static_cast<std::uint16_t>(std::stoi(match[1])), match[2]};
}

std::string get(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

const std::string kRefusal = http_answer("400 Bad Request", kRefusalBody);

TEST_F(OAuthListener, RedirectAddressIsTheFixedPortAndAFreshNonce) {
  auto first = start_oauth_loopback(app(), runtime(kLoopbackPort));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(address_of(*first).port, kLoopbackPort);
  ASSERT_TRUE(cancel_oauth_loopback(app().state.oauth_access));
  // One poll lets the cancelled listener notice and release the fixed port that the second start
  // needs.
  shell().advance(kPoll);
  auto second = start_oauth_loopback(app(), runtime(kLoopbackPort));
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE(address_of(*first).path, address_of(*second).path);
  // Without this check, a second address in the wrong form would give an empty path and still pass
  // as different from the first.
  EXPECT_FALSE(address_of(*second).path.empty()) << second->redirect_uri;
}

TEST_F(OAuthListener, ValidRedirectIsAnsweredDeliveredAndRaisesTheMainWindow) {
  // Hidden first, so that finding the window visible at the end proves the redirect raised it.
  ASSERT_TRUE(shell().hide_window("main"));
  auto loopback = start();
  auto [port, path] = address_of(loopback);

  EXPECT_EQ(exchange(port, get(path + "?code=abc")), http_answer("200 OK", kReceivedPage));
  auto events = sign_in_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, kCallbackEvent);
  EXPECT_EQ(events[0].label, "");  // to every window
  EXPECT_EQ(events[0].payload, loopback.redirect_uri + "?code=abc");
  shell().pump();
  EXPECT_TRUE(shell().window("main")->visible);

  // The listener is gone: no timeout follows, and a new sign-in may start.
  shell().advance(kListenLimit);
  EXPECT_EQ(sign_in_events().size(), 1u);
  EXPECT_TRUE(start_oauth_loopback(app(), runtime()));
}

TEST_F(OAuthListener, RedirectWithAnErrorIsDeliveredButNotCalledReceived) {
  auto loopback = start();
  auto [port, path] = address_of(loopback);
  EXPECT_EQ(exchange(port, get(path + "?error=access_denied&error_description=No")),
            http_answer("200 OK", kNotCompletedPage));
  auto events = sign_in_events();
  ASSERT_EQ(events.size(), 1u);
  // The whole query reaches the windows, so the front end can read the reason for the refusal
  // itself.
  EXPECT_EQ(events[0].payload, loopback.redirect_uri + "?error=access_denied&error_description=No");
}

TEST_F(OAuthListener, BadRequestsAreRefusedAndTheListenerGoesOnWaiting) {
  auto loopback = start();
  auto [port, path] = address_of(loopback);
  // Right in length and alphabet, so its value alone makes it wrong.
  const std::string wrong_nonce = "/auth/" + std::string(32, '0');
  // All rows go to the same listener, one after another. In the "not UTF-8" row the bad bytes
  // follow the blank line that ends the header, and they still spoil an otherwise valid redirect.
  const std::pair<const char*, std::string> requests[] = {
      {"empty code", get(path + "?code=")},
      {"repeated key", get(path + "?code=a&code=b")},
      {"repeated key, percent-encoded", get(path + "?code=a&c%6Fde=b")},
      {"state key", get(path + "?code=a&state=s")},
      {"fragment", get(path + "?code=a#f")},
      {"wrong nonce", get(wrong_nonce + "?code=a")},
      {"two slashes", get("/" + path + "?code=a")},
      {"POST", "POST " + path + "?code=a HTTP/1.1\r\n\r\n"},
      {"lower-case get", "get " + path + "?code=a HTTP/1.1\r\n\r\n"},
      {"not UTF-8", get(path + "?code=a") + "X-Name: \xFF\xFE\r\n\r\n"},
      {"empty request", ""},
  };
  for (const auto& [name, request] : requests) {
    EXPECT_EQ(exchange(port, request), kRefusal) << name;
  }
  EXPECT_TRUE(sign_in_events().empty());
  // A valid redirect after all the refusals shows that none of them ended the listener or used up
  // the sign-in.
  EXPECT_EQ(exchange(port, get(path + "?code=late")), http_answer("200 OK", kReceivedPage));
  EXPECT_EQ(sign_in_events().size(), 1u);
}

TEST_F(OAuthListener, PeerOffTheLoopbackAddressIsClosedWithoutAnAnswer) {
  // Any address of this machine that is not a loopback address can reach 127.0.0.1.
  std::optional<in_addr> outside;
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  for (auto* entry = list; entry != nullptr && !outside; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come before the
    // family is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    auto address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
    if ((ntohl(address.s_addr) >> 24) != 127) outside = address;
  }
  freeifaddrs(list);
  auto loopback = start();
  auto [port, path] = address_of(loopback);
  if (!outside) GTEST_SKIP() << "no address off the loopback network";
  Client stranger(port, *outside);
  if (!stranger.connected()) GTEST_SKIP() << "this machine routes no outside address to 127.0.0.1";
  stranger.send_text(get(path + "?code=abc"));
  stranger.end_stream();
  shell().advance(kPoll);
  EXPECT_EQ(stranger.answer(), "");
  EXPECT_TRUE(sign_in_events().empty());
  EXPECT_EQ(exchange(port, get(path + "?code=abc")), http_answer("200 OK", kReceivedPage));
}

TEST_F(OAuthListener, EndlessHeaderIsJudgedAt16KiB) {
  auto loopback = start();
  auto [port, path] = address_of(loopback);
  std::string request = "GET " + path + "?code=big HTTP/1.1\r\nX-Filler: ";
  // Pads the unfinished header line to exactly 16,384 bytes. The request line is already complete,
  // so the request is judged valid once the limit is reached.
  request.resize(16'384, 'a');
  Client client(port);
  client.send_text(request);  // the stream stays open and the header never ends
  const auto before = std::chrono::steady_clock::now();
  // One poll is far below the two seconds of silence that would also end the wait, so it is the
  // size that triggers the answer.
  shell().advance(kPoll);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1500ms);
  EXPECT_EQ(client.answer(), http_answer("200 OK", kReceivedPage));
  EXPECT_EQ(sign_in_events().size(), 1u);
}

TEST_F(OAuthListener, SilentClientIsJudgedAfterTwoSecondsWithoutData) {
  auto loopback = start();
  auto [port, path] = address_of(loopback);
  shell().advance(0ms);  // the listener is waiting in its first poll
  Client client(port);
  // No blank line and no end of stream, so silence is what remains to end the wait.
  client.send_text("GET " + path + "?code=slow HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  shell().advance(kPoll);
  // The connection is taken up in the 100 ms step before this one. After 1800 ms more it is still
  // within its two seconds, and the next 200 ms complete them.
  shell().advance(1800ms);
  EXPECT_FALSE(client.answered());
  shell().advance(200ms);
  EXPECT_EQ(client.answer(), http_answer("200 OK", kReceivedPage));
}

TEST_F(OAuthListener, ConnectionIsJudgedAfterFiveSecondsHoweverItKeepsSending) {
  auto loopback = start();
  auto [port, path] = address_of(loopback);
  shell().advance(0ms);
  Client client(port);
  shell().advance(kPoll);  // accepted
  const std::string request = get(path + "?code=abc");
  // A byte each second keeps the silence limit from being reached. Four bytes carry the connection
  // to 4 s without an answer; the fifth, sent below, takes it to 5 s, when just "GET /" has
  // arrived and is refused.
  for (int second = 0; second < 4; ++second) {
    client.send_text(request.substr(second, 1));
    shell().advance(1s);
    EXPECT_FALSE(client.answered()) << second;
  }
  client.send_text(request.substr(4, 1));
  shell().advance(1s);
  EXPECT_EQ(client.answer(), kRefusal);
  EXPECT_TRUE(sign_in_events().empty());
}

TEST_F(OAuthListener, StalledConnectionsDoNotHoldUpTheRedirect) {
  auto loopback = start();
  auto [port, path] = address_of(loopback);
  // Quiet connections, one dribbling a byte now and then, and more than the listener keeps
  // open at once.
  Trickler trickler(port, get(path + "?code=slow"));
  std::vector<std::unique_ptr<Client>> quiet;
  for (int i = 0; i < 40; ++i) quiet.push_back(std::make_unique<Client>(port));
  // Real time for the Trickler's thread to send its first byte, and shorter than the 300 ms before
  // its second.
  std::this_thread::sleep_for(50ms);

  // Connects after all the others, so the single poll below has to get past them to reach it.
  Client browser(port);
  browser.send_text(get(path + "?code=abc"));
  const auto before = std::chrono::steady_clock::now();
  shell().advance(kPoll);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  EXPECT_EQ(browser.answer(), http_answer("200 OK", kReceivedPage));
  auto events = sign_in_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload, loopback.redirect_uri + "?code=abc");
}

TEST_F(OAuthListener, CancelStopsTheListenerWhileAConnectionIsOpen) {
  const auto port = free_port();
  auto loopback = start(port);
  Trickler trickler(port, get(address_of(loopback).path + "?code=slow"));
  std::this_thread::sleep_for(50ms);
  const auto before = std::chrono::steady_clock::now();
  // Lets the listener take up the Trickler's connection, so that the cancel finds it open.
  shell().advance(kPoll);
  ASSERT_TRUE(cancel_oauth_loopback(app().state.oauth_access));
  auto next =
      std::async(std::launch::async, [&] { return start_oauth_loopback(app(), runtime(port)); });
  // The new start waits on its own thread for the port, so this thread is free to step the old
  // listener to the poll where it sees the cancel.
  shell().advance(kPoll);
  auto restarted = next.get();
  EXPECT_TRUE(restarted) << restarted.error();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_TRUE(sign_in_events().empty());
}

TEST_F(OAuthListener, SecondStartWhileListeningIsRefusedAndTheFirstGoesOn) {
  auto loopback = start();
  // Asks for any free port, so the refusal comes from the busy flag and not from a port conflict.
  auto second = start_oauth_loopback(app(), runtime());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "Another browser login is in progress. Try again after it finishes.");
  auto [port, path] = address_of(loopback);
  EXPECT_EQ(exchange(port, get(path + "?code=abc")), http_answer("200 OK", kReceivedPage));
}

TEST_F(OAuthListener, CancelledListenerEndsSilentlyAndFreesThePortForTheNextStart) {
  EXPECT_TRUE(cancel_oauth_loopback(app().state.oauth_access));  // nothing running
  const auto port = free_port();
  start(port);
  shell().advance(0ms);  // the listener is waiting in its first poll
  ASSERT_TRUE(cancel_oauth_loopback(app().state.oauth_access));
  // The next start binds while the cancelled listener still holds the port: it retries
  // until that listener's next poll lets go of it.
  auto next =
      std::async(std::launch::async, [&] { return start_oauth_loopback(app(), runtime(port)); });
  // 300 ms of real time with the shell standing still: the old listener cannot poll, so the new
  // start must still be waiting.
  EXPECT_EQ(next.wait_for(300ms), std::future_status::timeout);
  shell().advance(kPoll);
  auto loopback = next.get();
  ASSERT_TRUE(loopback) << loopback.error();
  EXPECT_EQ(address_of(*loopback).port, port);

  ASSERT_TRUE(cancel_oauth_loopback(app().state.oauth_access));
  // Steps past the time limit, when a listener that had missed the cancel would have sent its
  // timeout event.
  shell().advance(kListenLimit + 10s);
  EXPECT_TRUE(sign_in_events().empty());
}

TEST_F(OAuthListener, PortIsFreeAgainRightAfterADeliveredSignIn) {
  const auto port = free_port();
  auto loopback = start(port);
  {
    // As a browser does, the client keeps its side open, so the listener closes first and
    // its end of the connection lingers in TIME_WAIT on this port.
    Client browser(port);
    browser.send_text(get(address_of(loopback).path + "?code=a"));
    shell().advance(kPoll);
    EXPECT_EQ(browser.answer(), http_answer("200 OK", kReceivedPage));
  }
  // Linux refuses to bind a port with a connection in TIME_WAIT unless the socket sets
  // SO_REUSEADDR, and that state far outlasts this test.
  auto next = start_oauth_loopback(app(), runtime(port));
  EXPECT_TRUE(next) << next.error();
}

TEST_F(OAuthListener, TimesOutOnceAfter180SecondsAndClearsTheBusyFlag) {
  start();
  // 179.9 s and one poll of 0.1 s make exactly 180 s, so the event must come in that last step and
  // not before.
  shell().advance(179'900ms);
  EXPECT_TRUE(sign_in_events().empty());
  shell().advance(kPoll);
  auto events = sign_in_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, kTimeoutEvent);
  EXPECT_EQ(events[0].payload, nullptr);
  shell().advance(kListenLimit);
  EXPECT_EQ(sign_in_events().size(), 1u);
  EXPECT_TRUE(start_oauth_loopback(app(), runtime()));
}

TEST_F(OAuthListener, ThreadThatCannotStartLeavesNoSignInWaiting) {
  auto failing = runtime();
  // Reports failure without running the body, so no listener thread exists that could clear the
  // busy flag later; the start itself has to. The successful start at the end proves it did.
  failing.start_thread = [](std::function<void()>) { return false; };
  auto refused = start_oauth_loopback(app(), failing);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Login listener could not start.");
  EXPECT_TRUE(start_oauth_loopback(app(), runtime()));
}

TEST_F(OAuthListener, PortHeldByAnotherProgramIsReportedAfterTheRetries) {
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  socklen_t length = sizeof address;
  getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);

  auto refused = start_oauth_loopback(app(), runtime(ntohs(address.sin_port)));
  // Closed before the checks, since a failed ASSERT would leave the function with the socket still
  // open.
  close(holder);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "The local login port is unavailable. Close the other login and retry.");
  EXPECT_TRUE(start_oauth_loopback(app(), runtime()));
}

TEST_F(OAuthListener, BrokenLockIsReportedAndCancelStillStopsTheListener) {
  auto& access = app().state.oauth_access;
  start();
  try {
    auto hold = access.busy.take();
    // The exception unwinds while hold is alive, and that is what marks the lock as broken for
    // whoever takes it next.
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  const auto generation = access.generation.load();
  auto cancelled = cancel_oauth_loopback(access);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), "Login listener lock failed.");
  // Cancel raises the generation even though it reports the lock error. The running listener stops
  // on that counter, so no timeout event follows below.
  EXPECT_EQ(access.generation.load(), generation + 1);
  auto started = start_oauth_loopback(app(), runtime());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Login listener lock failed.");
  shell().advance(kListenLimit);
  EXPECT_TRUE(sign_in_events().empty());
}

TEST_F(OAuthListener, CommandsAnswerThroughTheDispatcher) {
  // A sign-in marked as waiting keeps the command from binding anything.
  **app().state.oauth_access.busy.take() = true;
  // The guard taken above is a temporary that ends with its statement, so the command can take the
  // lock and find the flag set.
  auto busy = shell().invoke("main", "start_oauth_loopback");
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), "Another browser login is in progress. Try again after it finishes.");
  auto cancelled = shell().invoke("main", "cancel_oauth_loopback");
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(std::get<Json>(*cancelled), nullptr);
  // Cancel clears the flag itself, as no listener is running here to do it.
  EXPECT_FALSE(**app().state.oauth_access.busy.take());
}

}  // namespace
}  // namespace vellacor::oauth
