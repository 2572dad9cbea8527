/*
 * Drives a FetchBridge through its command interface against two loopback servers, one that
 * answers from routes and one that stays mute. A request runs in a fixed order: fetch_open checks
 * the arguments and the scope and yields a rid, fetch_send with that rid gives status and headers,
 * and fetch_read_body hands out the body in chunks until an empty one. fetch_cancel_body drops the
 * request earlier. Answers come through a callback, which the fixture turns into a blocking call
 * so that the tests read in sequence.
 */
#include "platform/fetch_bridge.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <semaphore>

#include "platform/http_test_server.hpp"

namespace vellacor::platform {
namespace {

using Json = nlohmann::json;
using testing::HttpTestServer;
using namespace std::chrono_literals;

// A listening socket that takes connections and never answers them.
class SilentServer {
 public:
  // Nothing here calls accept: the kernel completes the handshake and keeps the connection in the
  // backlog, so a client connects and sends but hears nothing back. The backlog of 512 leaves
  // ample room for the 20 stalled requests of the thread test.
  SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The port was left at zero for bind, so the kernel picked a free one; getsockname reads it
    // back for url().
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(fd_, 512);
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int fd_;
  int port_ = 0;
};

// Member order matters. The servers come first because scope_ is built from their ports, and
// bridge_ comes last so that it is destroyed while both servers still exist.
class FetchBridgeTest : public ::testing::Test {
 protected:
  FetchBridgeTest() : scope_{server_.url("/*"), silent_.url("/*")}, bridge_(scope_) {}

  // Runs one operation and waits for its answer.
  shell::Answer call(const std::string& command, Json args,
                     std::optional<shell::Bytes> body = std::nullopt) {
    // The callback shares ownership of the promise, so an answer that arrives after the wait below
    // has given up still has a live promise to fill.
    auto promise = std::make_shared<std::promise<shell::Answer>>();
    auto future = promise->get_future();
    bridge_.handle(shell::Call{command, std::move(args), std::move(body), "main"},
                   [promise](shell::Answer answer) { promise->set_value(std::move(answer)); });
    // A lost answer becomes a failure naming the command instead of a test run that hangs.
    if (future.wait_for(10s) != std::future_status::ready) {
      ADD_FAILURE() << command << " got no answer";
      return fail("no answer");
    }
    return future.get();
  }

  // Keys in extra replace the defaults, so {"method", "POST"} overrides GET while the empty header
  // list stays. On failure the test is marked as failed but goes on with rid 0.
  std::uint64_t open(const std::string& url, Json extra = Json::object()) {
    Json args = {{"url", url}, {"method", "GET"}, {"headers", Json::array()}};
    args.update(extra);
    auto rid = call("fetch_open", args);
    EXPECT_TRUE(rid) << (rid ? "" : rid.error());
    return rid ? std::get<Json>(*rid).get<std::uint64_t>() : 0;
  }

  // Reads the body to its end.
  std::string read_all(std::uint64_t rid) {
    std::string body;
    for (;;) {
      auto chunk = call("fetch_read_body", {{"rid", rid}});
      if (!chunk) {
        ADD_FAILURE() << chunk.error();
        return body;
      }
      // An empty chunk is the end of the body, not a pause; a failed read is recorded and returns
      // what had come so far.
      auto& bytes = std::get<shell::Bytes>(*chunk);
      if (bytes.empty()) return body;
      body.append(bytes.begin(), bytes.end());
    }
  }

  HttpTestServer server_;
  SilentServer silent_;
  std::vector<std::string> scope_;
  FetchBridge bridge_;
};

TEST_F(FetchBridgeTest, ReadsAResponseWithItsHeadersAndBody) {
  server_.route("/hello", [](int socket, const HttpTestServer::Request& request) {
    HttpTestServer::send_all(
        socket, HttpTestServer::response(201, "Created", "X-Echo: " + request.method + "\r\n",
                                         "hello " + request.body));
  });
  // The method is given in lower case and has to reach the server as POST, which the route echoes
  // in X-Echo. The explicit Json::array calls matter: plain braces around pairs that start with a
  // string would build a JSON object instead of a list.
  auto rid = open(server_.url("/hello?x=1"),
                  {{"method", "post"},
                   {"headers", Json::array({Json::array({"Content-Type", "text/plain"}),
                                            Json::array({"X-Key", "k"})})}});
  auto sent = call("fetch_send", {{"rid", rid}});
  ASSERT_TRUE(sent) << sent.error();
  auto head = std::get<Json>(*sent);
  EXPECT_EQ(head["status"], 201);
  EXPECT_EQ(head["statusText"], "Created");
  EXPECT_EQ(head["url"], server_.url("/hello?x=1"));
  EXPECT_EQ(head["redirected"], false);
  EXPECT_NE(std::ranges::find(head["headers"], Json{"X-Echo", "POST"}), head["headers"].end());
  // No body was passed to open, so the route appends an empty string to "hello ".
  EXPECT_EQ(read_all(rid), "hello ");
  auto seen = server_.requests().front();
  EXPECT_NE(seen.head.find("X-Key: k"), std::string::npos);
  EXPECT_NE(seen.head.find("Content-Type: text/plain"), std::string::npos);
}

TEST_F(FetchBridgeTest, SendsTheRequestBody) {
  server_.route("/echo", [](int socket, const HttpTestServer::Request& request) {
    HttpTestServer::send_all(socket, HttpTestServer::response(200, "OK", "", request.body));
  });
  std::string text = "{\"a\":1}";
  // The body travels with fetch_open as raw bytes beside the JSON arguments; fetch_send then needs
  // nothing but the rid.
  auto rid = call("fetch_open",
                  {{"url", server_.url("/echo")}, {"method", "PUT"}, {"headers", Json::array()}},
                  shell::Bytes(text.begin(), text.end()));
  ASSERT_TRUE(rid);
  auto id = std::get<Json>(*rid).get<std::uint64_t>();
  ASSERT_TRUE(call("fetch_send", {{"rid", id}}));
  EXPECT_EQ(read_all(id), text);
  EXPECT_EQ(server_.requests().front().method, "PUT");
}

TEST_F(FetchBridgeTest, RefusesAUrlOutsideTheScopeBeforeConnecting) {
  std::string outside = "http://localhost:" + std::to_string(server_.port()) + "/hello";
  auto rid = call("fetch_open", {{"url", outside}, {"method", "GET"}, {"headers", Json::array()}});
  ASSERT_FALSE(rid);
  EXPECT_EQ(rid.error(), "url not allowed on the configured scope: " + outside);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(FetchBridgeTest, AdmitsTheConditionalScopeOnlyWhileItsConditionHolds) {
  std::string provider = "http://localhost:" + std::to_string(server_.port()) + "/hello";
  // Declared before the bridge whose condition refers to it, so it outlives that bridge. It is
  // atomic so that the condition may be evaluated on another thread.
  std::atomic<bool> key_stored = false;
  FetchBridge bridge(scope_, {{"http://localhost:" + std::to_string(server_.port()) + "/*"},
                              [&] { return key_stored.load(); }});
  // Opens without sending, since the scope decision already shows in the answer to fetch_open. The
  // local promise can be captured by reference because get() blocks until the callback has filled
  // it.
  auto open_provider = [&] {
    std::promise<shell::Answer> answer;
    bridge.handle(shell::Call{"fetch_open",
                              {{"url", provider}, {"method", "GET"}, {"headers", Json::array()}},
                              std::nullopt,
                              "main"},
                  [&](shell::Answer reply) { answer.set_value(std::move(reply)); });
    return answer.get_future().get();
  };

  auto closed = open_provider();
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error(), "url not allowed on the configured scope: " + provider);
  // The same bridge must change its answer in both directions, which proves that the condition is
  // asked at every open rather than once at construction.
  key_stored = true;
  EXPECT_TRUE(open_provider());
  key_stored = false;
  EXPECT_FALSE(open_provider());
}

TEST_F(FetchBridgeTest, FollowsRedirectsInsideTheScopeOnly) {
  std::string outside = "http://localhost:" + std::to_string(server_.port()) + "/final";
  server_.route("/final", [](int socket, const HttpTestServer::Request& request) {
    HttpTestServer::send_all(socket, HttpTestServer::response(200, "OK", "", request.method));
  });
  server_.route("/inside", [](int socket, const HttpTestServer::Request&) {
    HttpTestServer::send_all(
        socket, HttpTestServer::response(303, "See Other", "Location: /final\r\n", ""));
  });
  // Captures the address by value because the handler runs on the server's thread.
  server_.route("/outside", [outside](int socket, const HttpTestServer::Request&) {
    HttpTestServer::send_all(
        socket, HttpTestServer::response(302, "Found", "Location: " + outside + "\r\n", ""));
  });

  auto followed = open(server_.url("/inside"), {{"method", "POST"}});
  auto head = call("fetch_send", {{"rid", followed}});
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ(std::get<Json>(*head)["status"], 200);
  EXPECT_EQ(std::get<Json>(*head)["url"], server_.url("/final"));
  EXPECT_EQ(std::get<Json>(*head)["redirected"], true);
  EXPECT_EQ(read_all(followed), "GET");  // 303 turns the POST into a GET

  // The open succeeds since /outside itself is in scope; the refusal comes from fetch_send, when
  // the redirect names localhost.
  auto refused = open(server_.url("/outside"));
  auto answer = call("fetch_send", {{"rid", refused}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "url not allowed on the configured scope: " + outside);
  for (const auto& request : server_.requests())
    EXPECT_NE(request.head.find("127.0.0.1"), std::string::npos);

  // In manual mode the 302 itself is the result, so its target outside the scope does not matter.
  auto manual = open(server_.url("/outside"), {{"redirect", "manual"}});
  auto redirect = call("fetch_send", {{"rid", manual}});
  ASSERT_TRUE(redirect);
  EXPECT_EQ(std::get<Json>(*redirect)["status"], 302);

  // Here the target is inside the scope, so the failure can come from the redirect mode alone.
  auto strict = open(server_.url("/inside"), {{"redirect", "error"}});
  EXPECT_FALSE(call("fetch_send", {{"rid", strict}}));
}

TEST_F(FetchBridgeTest, StreamsTheBodyAndCancelsMidway) {
  // Shared with the handler, which may wake from its last wait after the test has returned.
  auto more = std::make_shared<std::binary_semaphore>(0);
  // The handler sends one chunk, then waits for a permit before the next, which proves that the
  // bridge passes data on before the response is complete. It never sends the closing zero-size
  // chunk, so the body is still open when the test cancels.
  server_.route("/stream", [more](int socket, const HttpTestServer::Request&) {
    HttpTestServer::send_all(socket,
                             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nfirst\r\n");
    more->acquire();
    HttpTestServer::send_all(socket, "6\r\nsecond\r\n");
    more->acquire();
  });
  auto rid = open(server_.url("/stream"));
  ASSERT_TRUE(call("fetch_send", {{"rid", rid}}));
  auto first = call("fetch_read_body", {{"rid", rid}});
  ASSERT_TRUE(first);
  // "second" cannot be mixed in, as the handler has not been given its first permit yet.
  EXPECT_EQ(std::get<shell::Bytes>(*first), (shell::Bytes{'f', 'i', 'r', 's', 't'}));
  more->release();
  auto second = call("fetch_read_body", {{"rid", rid}});
  ASSERT_TRUE(second);
  EXPECT_EQ(std::get<shell::Bytes>(*second).size(), 6u);
  ASSERT_TRUE(call("fetch_cancel_body", {{"rid", rid}}));
  // Lets the handler return so that the server thread can be joined. The arrival of "second" shows
  // that the first permit was used up, so this release cannot push the binary semaphore above its
  // maximum of one.
  more->release();
  auto gone = call("fetch_read_body", {{"rid", rid}});
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "The request is unknown.");
}

TEST_F(FetchBridgeTest, ChecksItsArguments) {
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // The messages are compared in full, so their wording is part of the contract. The URLs lack the
  // port that the scope patterns carry, yet the method and header cases expect an argument error,
  // so those checks must come before the scope check. The header case has a line break in its
  // value, which would otherwise start a second header line.
  const Case cases[] = {
      {"fetch_open",
       {{"method", "GET"}, {"headers", Json::array()}},
       "invalid args `url` for command `fetch_open`: command fetch_open missing required key url"},
      {"fetch_open",
       {{"url", "http://127.0.0.1/"}, {"method", "G ET"}, {"headers", Json::array()}},
       "invalid args `method` for command `fetch_open`: invalid value: not an HTTP method"},
      {"fetch_open",
       {{"url", "http://127.0.0.1/"},
        {"method", "GET"},
        {"headers", Json::array({Json::array({"X-A", "a\r\nX-B: b"})})}},
       "invalid args `headers` for command `fetch_open`: invalid value: expected [name, value] "
       "pairs"},
      {"fetch_send", Json::object(),
       "invalid args `rid` for command `fetch_send`: command fetch_send missing required key rid"},
      {"fetch_send", {{"rid", 999u}}, "The request is unknown."},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.args);
    ASSERT_FALSE(answer) << c.command;
    EXPECT_EQ(answer.error(), c.error);
  }
}

TEST_F(FetchBridgeTest, DropsTheHeadersABrowserForbids) {
  server_.route("/head", [](int socket, const HttpTestServer::Request& request) {
    HttpTestServer::send_all(socket, HttpTestServer::response(200, "OK", "", request.head));
  });
  const char* forbidden[] = {"Host",
                             "Cookie",
                             "Connection",
                             "Content-Length",
                             "Transfer-Encoding",
                             "Proxy-Authorization",
                             "Sec-Fetch-Site",
                             "Origin",
                             "Referer",
                             "Keep-Alive",
                             "Upgrade"};
  Json headers = Json::array();
  // As headers is an array, each push_back adds a two-element array, the [name, value] form that
  // fetch_open expects.
  for (const char* name : forbidden) headers.push_back({name, "planted"});
  headers.push_back({"X-Kept", "kept"});
  headers.push_back({"Authorization", "Bearer token"});
  auto rid = open(server_.url("/head"), {{"headers", headers}});
  ASSERT_TRUE(call("fetch_send", {{"rid", rid}}));
  const auto head = read_all(rid);
  // Looks for the value, not the names, because the client may write its own Host or Connection
  // line. The next check makes sure that Host carries the real address.
  EXPECT_EQ(head.find("planted"), std::string::npos) << head;
  EXPECT_NE(head.find("Host: 127.0.0.1:" + std::to_string(server_.port())), std::string::npos)
      << head;
  EXPECT_NE(head.find("X-Kept: kept"), std::string::npos) << head;
  EXPECT_NE(head.find("Authorization: Bearer token"), std::string::npos) << head;
}

// Linux lists one directory per thread of the process under /proc/self/task, so counting the
// entries counts the threads.
std::size_t thread_count() {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                    std::filesystem::directory_iterator()));
}

TEST_F(FetchBridgeTest, RequestFailsPastItsTimeLimit) {
  // Shared with the handler, which may still be waiting when the test returns.
  auto finish = std::make_shared<std::binary_semaphore>(0);
  // The stalled handler is let go however the test ends, so the server can stop.
  struct Release {
    std::shared_ptr<std::binary_semaphore> semaphore;
    ~Release() { semaphore->release(); }
  } release{finish};
  server_.route("/stall", [finish](int socket, const HttpTestServer::Request&) {
    HttpTestServer::send_all(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome");
    // Bounded, so a second connection after the test let go cannot hold the server.
    (void)finish->try_acquire_for(5s);
  });

  // No answer at all: the send fails.
  auto rid = open(silent_.url("/never"), {{"timeout", 300u}});
  const auto before = std::chrono::steady_clock::now();
  auto head = call("fetch_send", {{"rid", rid}});
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error(), "The request timed out.");
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);

  // The head and a part of the body, then nothing: the read fails. The limit leaves room for
  // the head to arrive on a busy machine.
  rid = open(server_.url("/stall"), {{"timeout", 2000u}});
  ASSERT_TRUE(call("fetch_send", {{"rid", rid}}));
  std::string body;
  shell::Answer chunk;
  // The four bytes may come in more than one chunk, so they are collected until a read fails or
  // returns an empty chunk. The assertion after the loop tells these two endings apart: a
  // truncated body must be an error, not a normal end.
  while ((chunk = call("fetch_read_body", {{"rid", rid}})) &&
         !std::get<shell::Bytes>(*chunk).empty()) {
    body.append(std::get<shell::Bytes>(*chunk).begin(), std::get<shell::Bytes>(*chunk).end());
  }
  ASSERT_FALSE(chunk);
  EXPECT_EQ(chunk.error(), "The request timed out.");
  EXPECT_EQ(body, "some");
}

TEST_F(FetchBridgeTest, TimeLimitMustBeSensible) {
  // Zero, one above 600,000, a negative number and a number written as a string must each be
  // refused when the request is opened, before anything is sent.
  for (Json limit : {Json(0u), Json(600'001u), Json(-5), Json("20")}) {
    auto answer = call("fetch_open", {{"url", server_.url("/")},
                                      {"method", "GET"},
                                      {"headers", Json::array()},
                                      {"timeout", limit}});
    EXPECT_FALSE(answer) << limit;
  }
}

TEST_F(FetchBridgeTest, ManyStalledRequestsUseAFewThreadsAndTheRestWaitTheirTurn) {
  server_.route("/hello", [](int socket, const HttpTestServer::Request&) {
    HttpTestServer::send_all(socket, HttpTestServer::response(200, "OK", "", "hello"));
  });

  // Taken after the fixture has started its server thread, so that thread does not count against
  // the bound below.
  const auto threads_before = thread_count();
  std::vector<std::future<shell::Answer>> stalled;
  for (int i = 0; i < 20; ++i) {
    auto rid = open(silent_.url("/never"), {{"timeout", 500u}});
    auto promise = std::make_shared<std::promise<shell::Answer>>();
    stalled.push_back(promise->get_future());
    // Goes to the bridge directly because call() would wait for each answer, and the requests
    // would then stall one after another instead of together.
    bridge_.handle(shell::Call{"fetch_send", {{"rid", rid}}, std::nullopt, "main"},
                   [promise](shell::Answer answer) { promise->set_value(std::move(answer)); });
  }
  // Gives the bridge time to start its threads while the 500 ms limits are still running. One
  // thread per request would add 20, far above the 6 allowed.
  std::this_thread::sleep_for(200ms);
  EXPECT_LE(thread_count(), threads_before + 6);

  // Queued behind the stalled ones, a request still gets its turn; each stalled one ends at
  // its own limit.
  auto rid = open(server_.url("/hello"));
  auto promise = std::make_shared<std::promise<shell::Answer>>();
  auto hello = promise->get_future();
  bridge_.handle(shell::Call{"fetch_send", {{"rid", rid}}, std::nullopt, "main"},
                 [promise](shell::Answer answer) { promise->set_value(std::move(answer)); });
  // Even if the stalled requests ran strictly one by one, 20 times 0.5 s is 10 s, which still fits
  // in this wait.
  ASSERT_EQ(hello.wait_for(15s), std::future_status::ready);
  EXPECT_TRUE(hello.get());
  EXPECT_EQ(read_all(rid), "hello");
  for (auto& answer : stalled) {
    ASSERT_EQ(answer.wait_for(15s), std::future_status::ready);
    auto got = answer.get();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "The request timed out.");
  }
}

}  // namespace
}  // namespace vellacor::platform
