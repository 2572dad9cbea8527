/*
 * Carries out HTTP requests for a page, with libcurl doing the transfers on background threads. A
 * request is checked and stored under a number, then queued for a transfer thread, whose callbacks
 * answer the send with status and headers and fill a queue that reads empty. Redirects are
 * followed here, hop by hop, so each new URL meets the scope check. lock_ guards the request
 * table, the waiting list and the thread count, and each request has a mutex of its own. Where
 * both are held, lock_ is taken first.
 */
#include "platform/fetch_bridge.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/args.hpp"
#include "platform/url.hpp"

namespace vellacor::platform {
namespace {

using Json = nlohmann::json;
using Headers = std::vector<std::pair<std::string, std::string>>;

// A name added here needs its own branch in handle, whose last branch takes every remaining
// command as a cancel.
constexpr std::array<std::string_view, 5> kOperations = {
    "fetch_open", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"};
constexpr int kMaxRedirects = 20;
// A transfer waits while this much of its body is waiting to be read.
constexpr std::size_t kMaxQueued = 4 * 1024 * 1024;
// The most one read answers.
constexpr std::size_t kMaxChunk = 1024 * 1024;

// Transfers that run at once; further ones wait for a free thread.
constexpr int kTransferThreads = 6;
// How long a request may take from its send to the end of its body, unless its caller asks
// for another limit (in milliseconds, up to ten minutes).
constexpr std::chrono::milliseconds kDefaultTimeLimit{20'000};
constexpr std::uint64_t kLongestTimeLimit = 600'000;

constexpr char kCancelled[] = "Request cancelled.";
constexpr char kTimedOut[] = "The request timed out.";
constexpr char kUnknown[] = "The request is unknown.";

enum class Redirect { Follow, Error, Manual };

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  return std::ranges::all_of(text, [](unsigned char c) {
    return std::isalnum(c) ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A carriage return or line feed would let a value start a header line of its own, and a NUL would
// cut it short where perform passes it on as a C string.
bool is_header_value(std::string_view text) {
  return std::ranges::none_of(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trim(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// Headers a browser never lets a page set: the connection, its framing, cookies, the proxy
// and the browser's own. A changed Host could reach another site behind the same server.
bool is_forbidden_header(std::string_view name) {
  // Entries must be lower case, since the name is lowered before the search. The prefixes below
  // cover whole families, so "Sec-Fetch-Mode" is dropped without an entry.
  constexpr std::string_view kForbidden[] = {"accept-charset",
                                             "accept-encoding",
                                             "access-control-request-headers",
                                             "access-control-request-method",
                                             "connection",
                                             "content-length",
                                             "cookie",
                                             "cookie2",
                                             "date",
                                             "dnt",
                                             "expect",
                                             "host",
                                             "keep-alive",
                                             "origin",
                                             "referer",
                                             "set-cookie",
                                             "te",
                                             "trailer",
                                             "transfer-encoding",
                                             "upgrade",
                                             "via"};
  const auto lowered = lower(std::string(name));
  return lowered.starts_with("proxy-") || lowered.starts_with("sec-") ||
         std::ranges::find(kForbidden, lowered) != std::end(kForbidden);
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string origin_of(const Url& url) {
  return url.scheme + "://" + url.host + ":" + std::to_string(url.port.value_or(0));
}

Result<std::uint64_t> rid_of(const shell::Call& call) {
  Args args(call.command, call.args);
  auto rid = args.optional_u64("rid");
  if (!rid) return fail(rid.error());
  if (!*rid)
    return fail(args.error("rid", "command " + call.command + " missing required key rid"));
  return **rid;
}

}  // namespace

// Shared by the table, the waiting list and the thread that transfers it, so it lives until the
// last of them lets go. The fields above the mutex are set before a transfer thread gets the
// request and only read afterwards; those below are used under the mutex.
struct FetchBridge::Request {
  std::uint64_t rid = 0;
  std::string url;
  std::string method;
  Headers headers;
  std::optional<std::string> body;
  Redirect redirect = Redirect::Follow;
  std::chrono::milliseconds time_limit = kDefaultTimeLimit;
  std::chrono::steady_clock::time_point deadline;  // set when it is sent

  std::mutex mutex;
  std::condition_variable changed;
  bool cancelled = false;
  bool started = false;
  bool head_sent = false;
  bool done = false;
  bool timed_out = false;  // the page left the body unread past the deadline
  std::optional<std::string> error;
  std::string queued;  // body bytes waiting to be read
  shell::Responder send_reply;
  // Set only while a read waits with nothing queued; whoever answers it clears it in the same
  // step.
  shell::Responder read_reply;

  // Answers the waiting send with the head, or the waiting read with the failure.
  void fail_transfer(const std::string& sentence) {
    std::lock_guard hold(mutex);
    done = true;
    if (!head_sent) {
      head_sent = true;
      if (send_reply) send_reply(fail(sentence));
      return;
    }
    error = sentence;
    if (read_reply) std::exchange(read_reply, nullptr)(fail(sentence));
  }
};

namespace {

// One hop of a transfer: what libcurl's callbacks learn about the response.
struct Hop {
  FetchBridge::Request* request;
  std::string url;
  bool redirected = false;
  long status = 0;
  std::string status_text;
  Headers headers;
  bool following = false;  // a redirect this transfer follows: its body is not read
  std::string location;
};

// libcurl passes one whole header line per call, and a return other than size * count aborts the
// transfer. Lines collect in the hop until the blank line, which decides whether the head goes to
// the page or the hop ends as a redirect.
size_t on_header(char* data, size_t size, size_t count, void* context) {
  auto& hop = *static_cast<Hop*>(context);
  std::string_view line(data, size * count);
  // A status line starts a new response, so the headers of an interim one are thrown away.
  // "HTTP/1.1 404 Not Found" gives 404 and "Not Found".
  if (line.starts_with("HTTP/")) {
    hop.headers.clear();
    auto code = line.find(' ');
    auto reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
    hop.status = code == std::string_view::npos ? 0 : std::atol(line.data() + code + 1);
    hop.status_text = reason == std::string_view::npos ? "" : trim(line.substr(reason + 1));
  } else if (trim(line).empty()) {
    if (hop.status < 200) return size * count;  // an interim response; the real one follows
    auto location = std::ranges::find_if(
        hop.headers, [](const auto& header) { return lower(header.first) == "location"; });
    auto& request = *hop.request;
    // The error mode takes this path too, and transfer then refuses the redirect. In manual mode,
    // or without a Location header, the redirect goes to the page as a normal response.
    if (is_redirect(hop.status) && location != hop.headers.end() &&
        request.redirect != Redirect::Manual) {
      hop.following = true;
      hop.location = location->second;
      return 0;  // stops this hop: its body is of no use
    }
    std::lock_guard hold(request.mutex);
    if (request.head_sent) return size * count;
    request.head_sent = true;
    if (!request.send_reply) return size * count;
    Json headers = Json::array();
    for (const auto& [name, value] : hop.headers) headers.push_back({name, value});
    request.send_reply(shell::Payload{Json{{"status", hop.status},
                                           {"statusText", hop.status_text},
                                           {"url", hop.url},
                                           {"redirected", hop.redirected},
                                           {"headers", std::move(headers)}}});
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    hop.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return size * count;
}

// Hands arriving bytes to a waiting read or queues them. A full queue blocks this thread, which
// holds the transfer back until a read makes room, a cancel comes or the deadline passes. The
// limit is tested before appending, so the queue can end above it by up to one piece.
size_t on_body(char* data, size_t size, size_t count, void* context) {
  auto& request = *static_cast<Hop*>(context)->request;
  std::unique_lock hold(request.mutex);
  const bool room = request.changed.wait_until(hold, request.deadline, [&] {
    return request.cancelled || request.queued.size() < kMaxQueued;
  });
  if (!room) request.timed_out = true;
  // Taking none of the data makes libcurl stop with a write error; transfer looks at these two
  // flags first and so reports the real cause.
  if (request.cancelled || request.timed_out) return 0;
  request.queued.append(data, size * count);
  if (request.read_reply) {
    std::string bytes = std::exchange(request.queued, {});
    std::exchange(request.read_reply,
                  nullptr)(shell::Payload{shell::Bytes(bytes.begin(), bytes.end())});
  }
  return size * count;
}

// Lets a cancel reach a transfer while no body arrives, for instance while the server is silent:
// libcurl calls this regularly, and a non-zero answer aborts.
int on_progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& request = *static_cast<Hop*>(context)->request;
  std::lock_guard hold(request.mutex);
  return request.cancelled ? 1 : 0;
}

struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Runs one hop; answers libcurl's result.
CURLcode perform(CURL* easy, Hop& hop, const std::string& method, const Headers& headers,
                 const std::optional<std::string>& body,
                 std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // The limit covers all hops together: with 20,000 ms allowed and 5,000 spent, this hop gets
  // 15,000. Zero must not go on to libcurl, which takes a timeout of 0 as no timeout.
  if (left.count() <= 0) return CURLE_OPERATION_TIMEDOUT;
  curl_easy_reset(easy);
  // An "Expect:" line without a value stops libcurl from adding its own and waiting for a 100
  // Continue before it sends a larger body.
  std::unique_ptr<curl_slist, ListFree> list(curl_slist_append(nullptr, "Expect:"));
  for (const auto& [name, value] : headers) {
    list.reset(curl_slist_append(list.release(), (name + ": " + value).c_str()));
  }
  curl_easy_setopt(easy, CURLOPT_URL, hop.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // transfer follows redirects itself, because libcurl would go to the next URL without asking
  // admits.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // libcurl keeps only the pointer, so the list must live until curl_easy_perform has returned.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.get());
  if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    const std::string& bytes = body ? *body : std::string();
    // Must come before the copy: libcurl then copies exactly this many bytes instead of measuring
    // up to the first NUL.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, bytes.data());
  }
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &hop);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &hop);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &hop);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  return curl_easy_perform(easy);
}

}  // namespace

FetchBridge::FetchBridge(std::span<const std::string> scope, ConditionalScope conditional)
    : scope_(scope),
      conditional_scope_(conditional.patterns),
      conditional_open_(std::move(conditional.open)) {}

// The fixed scope decides first; the conditional patterns count only while conditional_open_ says
// so, and a refusal carries the fixed scope's error either way. Redirects bring this call onto
// transfer threads as well, so conditional_open_ must be able to run there.
Result<void> FetchBridge::admits(std::string_view url) const {
  auto allowed = scope_.check(url);
  if (allowed || !conditional_open_ || !conditional_open_()) return allowed;
  if (conditional_scope_.check(url)) return {};
  return allowed;
}

// The transfer threads are detached and use this object, so it must outlast them. Marking each
// request cancelled also makes those still in the waiting list end as soon as a thread picks them
// up. The wait releases lock_, which the threads need in order to finish.
FetchBridge::~FetchBridge() {
  std::unique_lock hold(lock_);
  // The pages are going away with the program: nobody waits for these answers any more.
  for (auto& [rid, request] : requests_) {
    std::lock_guard cancel(request->mutex);
    request->cancelled = true;
    request->send_reply = nullptr;
    request->read_reply = nullptr;
    request->changed.notify_all();
  }
  threads_ended_.wait(hold, [this] { return running_ == 0; });
}

bool FetchBridge::handles(std::string_view command) {
  return std::ranges::find(kOperations, command) != kOperations.end();
}

void FetchBridge::handle(const shell::Call& call, shell::Responder respond) {
  if (call.command == "fetch_open") {
    open(call, respond);
    return;
  }
  auto rid = rid_of(call);
  if (!rid) {
    respond(fail(rid.error()));
    return;
  }
  std::shared_ptr<Request> request;
  {
    std::lock_guard hold(lock_);
    if (auto found = requests_.find(*rid); found != requests_.end()) request = found->second;
  }
  if (!request) {
    respond(fail(kUnknown));
  } else if (call.command == "fetch_send") {
    send(std::move(request), std::move(respond));
  } else if (call.command == "fetch_read_body") {
    read_body(std::move(request), std::move(respond));
  } else {  // fetch_cancel, fetch_cancel_body
    {
      std::lock_guard hold(request->mutex);
      // A send or read still waiting on a running transfer is answered by its thread through
      // fail_transfer, not here.
      request->cancelled = true;
      request->changed.notify_all();
    }
    // The request's mutex is released by now: forget takes lock_, and the destructor locks the two
    // in the order lock_, then mutex.
    forget(*rid);
    respond(shell::Payload{Json(nullptr)});
  }
}

void FetchBridge::open(const shell::Call& call, const shell::Responder& respond) {
  Args args(call.command, call.args);
  auto url = args.text("url");
  // Each step runs only if the one before succeeded and otherwise passes its error on, so the
  // single check of time_limit catches the first failure of all five.
  auto method = url ? args.text("method") : url;
  auto headers = method ? args.array("headers") : Result<const Json*>(fail(method.error()));
  auto redirect = headers ? args.optional_text("redirect")
                          : Result<std::optional<std::string>>(fail(headers.error()));
  auto time_limit = redirect ? args.optional_u64("timeout")
                             : Result<std::optional<std::uint64_t>>(fail(redirect.error()));
  if (!time_limit) {
    respond(fail(time_limit.error()));
    return;
  }
  if (*time_limit && (**time_limit == 0 || **time_limit > kLongestTimeLimit)) {
    respond(fail(args.error("timeout", "invalid value: expected 1 to 600000 milliseconds")));
    return;
  }
  auto request = std::make_shared<Request>();
  request->url = *url;
  request->method = *method;
  if (*time_limit) request->time_limit = std::chrono::milliseconds(**time_limit);
  if (!is_token(request->method)) {
    respond(fail(args.error("method", "invalid value: not an HTTP method")));
    return;
  }
  // perform and transfer compare with upper-case names, so "post" must become "POST" here.
  for (char& c : request->method)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& pair : **headers) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string() ||
        !is_token(pair[0].get<std::string>()) || !is_header_value(pair[1].get<std::string>())) {
      respond(fail(args.error("headers", "invalid value: expected [name, value] pairs")));
      return;
    }
    if (is_forbidden_header(pair[0].get<std::string>())) continue;  // dropped, as a browser does
    request->headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  if (!*redirect || **redirect == "follow") {
    request->redirect = Redirect::Follow;
  } else if (**redirect == "error") {
    request->redirect = Redirect::Error;
  } else if (**redirect == "manual") {
    request->redirect = Redirect::Manual;
  } else {
    respond(fail(args.error("redirect", "invalid value: expected follow, error or manual")));
    return;
  }
  if (call.body) request->body = std::string(call.body->begin(), call.body->end());
  if (auto allowed = admits(request->url); !allowed) {
    respond(fail(allowed.error()));
    return;
  }
  std::lock_guard hold(lock_);
  request->rid = next_rid_++;
  requests_.emplace(request->rid, request);
  respond(shell::Payload{Json(request->rid)});
}

void FetchBridge::send(std::shared_ptr<Request> request, shell::Responder respond) {
  {
    std::lock_guard hold(request->mutex);
    // A second send would put the same request in the waiting list twice and replace the first
    // responder.
    if (request->started) {
      respond(fail("The request was already sent."));
      return;
    }
    request->started = true;
    // The clock starts here and not on the transfer thread, so time spent waiting for a free
    // thread counts. perform gives up at once if the deadline has already passed.
    request->deadline = std::chrono::steady_clock::now() + request->time_limit;
    request->send_reply = std::move(respond);
  }
  std::lock_guard hold(lock_);
  waiting_.push_back(std::move(request));
  // The request is not stranded here: a thread takes from the list until it is empty, and lowers
  // running_ under the same lock as that check.
  if (running_ == kTransferThreads) return;
  ++running_;
  std::thread([this] { run_transfers(); }).detach();
}

void FetchBridge::run_transfers() {
  for (;;) {
    std::shared_ptr<Request> next;
    {
      std::lock_guard hold(lock_);
      if (waiting_.empty()) {
        --running_;
        // Notified under the lock, so the destructor cannot go on and destroy the condition
        // variable while it is still in use.
        threads_ended_.notify_all();
        return;
      }
      next = std::move(waiting_.front());
      waiting_.pop_front();
    }
    transfer(std::move(next));
  }
}

// Looks at queued bytes first and at the end or failure second, so data that came before a failure
// still reaches the page. With neither there, the responder is parked until on_body or the end of
// the transfer answers it.
void FetchBridge::read_body(std::shared_ptr<Request> request, shell::Responder respond) {
  std::unique_lock hold(request->mutex);
  if (!request->head_sent) {
    hold.unlock();
    respond(fail("The response has not arrived."));
    return;
  }
  if (request->read_reply) {
    hold.unlock();
    respond(fail("A read of this body is already waiting."));
    return;
  }
  if (!request->queued.empty()) {
    // With 2.5 MiB queued, three reads get 1, 1 and 0.5 MiB; each wakes on_body in case it waits
    // for room.
    auto take = std::min(request->queued.size(), kMaxChunk);
    shell::Bytes bytes(request->queued.begin(), request->queued.begin() + take);
    request->queued.erase(0, take);
    request->changed.notify_all();
    hold.unlock();
    respond(shell::Payload{std::move(bytes)});
    return;
  }
  if (request->done) {
    auto error = request->error;
    hold.unlock();
    // This read takes the final answer, so the number is unknown to later commands. As in handle,
    // the mutex is released first.
    forget(request->rid);
    respond(error ? shell::Answer(fail(*error)) : shell::Answer(shell::Payload{shell::Bytes{}}));
    return;
  }
  request->read_reply = std::move(respond);
}

void FetchBridge::forget(std::uint64_t rid) {
  std::lock_guard hold(lock_);
  requests_.erase(rid);
}

void FetchBridge::transfer(std::shared_ptr<Request> request) {
  // The TLS libraries are set up with the first request, not at start-up.
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) {
    request->fail_transfer("The request could not be started.");
    return;
  }
  Hop hop{request.get(), request->url};
  // Copies, because a redirect may change all three for the next hop.
  std::string method = request->method;
  Headers headers = request->headers;
  std::optional<std::string> body = request->body;
  for (int hops = 0;; ++hops) {
    bool cancelled;
    {
      std::lock_guard hold(request->mutex);
      cancelled = request->cancelled;
    }
    CURLcode result = cancelled
                          ? CURLE_ABORTED_BY_CALLBACK
                          : perform(easy.get(), hop, method, headers, body, request->deadline);
    // A followed redirect ends with an error from libcurl, since on_header stopped it, so this is
    // tested before the result.
    if (!hop.following) {
      bool timed_out;
      {
        std::lock_guard hold(request->mutex);
        cancelled = request->cancelled;
        timed_out = request->timed_out || result == CURLE_OPERATION_TIMEDOUT;
      }
      // The order matters: a cancel, or a queue left full past the deadline, also shows up as a
      // libcurl error, which would otherwise hide the cause.
      if (cancelled) {
        request->fail_transfer(kCancelled);
      } else if (timed_out) {
        request->fail_transfer(kTimedOut);
      } else if (result != CURLE_OK) {
        request->fail_transfer(std::string("The request failed: ") + curl_easy_strerror(result));
      } else {
        std::lock_guard hold(request->mutex);
        request->done = true;
        // With no read waiting, done lets read_body report the end once the queue is empty.
        if (request->read_reply && request->queued.empty()) {
          std::exchange(request->read_reply, nullptr)(shell::Payload{shell::Bytes{}});
        }
      }
      return;
    }
    // A redirect to follow: the next hop's URL must lie in the scope too.
    if (request->redirect == Redirect::Error) {
      request->fail_transfer("The request was redirected, which its redirect mode forbids.");
      return;
    }
    // hops is 0 for the first request, so 20 redirects are followed and the 21st fails.
    if (hops + 1 > kMaxRedirects) {
      request->fail_transfer("The request was redirected too many times.");
      return;
    }
    auto from = parse_url(hop.url);
    auto next = resolve_url(hop.url, hop.location);
    if (!next) {
      request->fail_transfer("The request was redirected to an invalid URL.");
      return;
    }
    if (auto allowed = admits(next->text); !allowed) {
      request->fail_transfer(allowed.error());
      return;
    }
    // A 303 turns PUT or POST into GET, and 301 and 302 do so for POST only. After 307 or 308 the
    // method and body are sent again unchanged.
    bool to_get = (hop.status == 303 && method != "HEAD") ||
                  ((hop.status == 301 || hop.status == 302) && method == "POST");
    auto drop = [&](auto matches) { std::erase_if(headers, matches); };
    if (to_get) {
      method = "GET";
      body.reset();
      drop([](const auto& header) {
        auto name = lower(header.first);
        return name.starts_with("content-");
      });
    }
    // Credentials given for one origin are not sent to another; a change of scheme or port counts
    // as well, and so does an old URL that cannot be parsed.
    if (!from || origin_of(*from) != origin_of(*next)) {
      drop([](const auto& header) { return lower(header.first) == "authorization"; });
    }
    // A fresh Hop also clears following, status and headers, which would otherwise carry over into
    // the next round.
    hop = Hop{request.get(), next->text, true};
  }
}

}  // namespace vellacor::platform
