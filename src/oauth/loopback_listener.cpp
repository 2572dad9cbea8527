#include "oauth/loopback_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <list>
#include <memory>
#include <system_error>
#include <thread>

#include "app/app.hpp"
#include "attachments/text_rules.hpp"
#include "oauth/callback_answer.hpp"
#include "storage/posix_file.hpp"
#include "system/show_workspace.hpp"

namespace vellacor::oauth {
namespace {

using storage::UniqueFd;

constexpr char kLockFailed[] = "Login listener lock failed.";
constexpr char kBusy[] = "Another browser login is in progress. Try again after it finishes.";
constexpr char kCouldNotStart[] = "Login listener could not start.";

constexpr int kBindTries = 30;
constexpr std::chrono::milliseconds kBindPause{100};
constexpr std::size_t kReadPiece = 1'024;
constexpr std::size_t kRequestLimit = 16'384;  // reading stops once this much has arrived
// What one connection may cost: 2 seconds without data, 5 seconds in all.
constexpr std::chrono::seconds kReadTimeout{2};
constexpr std::chrono::seconds kConnectionDeadline{5};
// Connections served at once; a newer one pushes the oldest out.
constexpr std::size_t kOpenConnectionLimit = 32;

// A listening socket on 127.0.0.1, or -1. The address may be reused at once, so a
// connection of an earlier sign-in still in TIME_WAIT does not hold the port.
int bind_once(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, SOMAXCONN) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Tries 30 times, 100 ms apart: a cancelled listener may still hold the port until its
// next poll.
int bind_listener(std::uint16_t port) {
  for (int attempt = 1;; ++attempt) {
    const int fd = bind_once(port);
    if (fd >= 0 || attempt == kBindTries) return fd;
    std::this_thread::sleep_for(kBindPause);
  }
}

std::uint16_t bound_port(int socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

// 16 bytes of the system's random source as 32 lowercase hexadecimal digits.
Result<std::string> draw_nonce() {
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    return fail("Secure login nonce is unavailable.");
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string nonce;
  for (unsigned char byte : bytes) {
    nonce += kHex[byte >> 4];
    nonce += kHex[byte & 0x0F];
  }
  return nonce;
}

bool is_loopback_peer(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(peer);
    return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(peer);
    return IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
  }
  return false;
}

// Errors of the write are ignored: the browser may have gone already. The socket does not
// wait; an answer is far smaller than its send buffer.
void send_answer(int connection, std::string_view answer) {
  while (!answer.empty()) {
    const ssize_t sent = send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    answer.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Clears the busy flag when `generation` is still the current sign-in's; answers whether it
// was (a cancel or a newer sign-in took over otherwise, and owns the flag).
bool release(OAuthAccess& access, std::uint64_t generation) {
  if (access.generation.load() != generation) return false;
  if (auto hold = access.busy.take()) **hold = false;
  return true;
}

struct Listener {
  explicit Listener(int fd) : socket(fd) {}
  UniqueFd socket;
  std::uint16_t port = 0;
  std::string expected_path;
  std::uint64_t generation = 0;
};

using Clock = std::chrono::steady_clock;

// One accepted connection and its request as far as it has arrived.
struct Connection {
  UniqueFd socket;
  Clock::time_point accepted;
  Clock::time_point last_data;
  std::string request;
  bool ended = false;  // end of stream or a read error

  // Whole when the header block is in, 16 KiB have arrived or the stream has ended.
  bool whole() const {
    return ended || request.size() >= kRequestLimit ||
           request.find("\r\n\r\n") != std::string::npos;
  }
  bool due(Clock::time_point now) const {
    return whole() || now - last_data >= kReadTimeout || now - accepted >= kConnectionDeadline;
  }
};

// Reads what has arrived without waiting; answers whether anything did.
bool read_arrived(Connection& connection, Clock::time_point now) {
  bool arrived = false;
  char piece[kReadPiece];
  while (!connection.whole()) {
    const ssize_t got = recv(connection.socket.get(), piece, sizeof piece, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      connection.ended = true;
      break;
    }
    connection.request.append(piece, static_cast<std::size_t>(got));
    connection.last_data = now;
    arrived = true;
  }
  return arrived;
}

enum class Served { Refused, Delivered };

// Judges a connection's request as it is and answers it; a valid redirect is handed to the
// page.
Served serve(App& app, const Listener& listener, const Connection& connection) {
  const int socket = connection.socket.get();
  std::optional<Callback> callback;
  if (attachments::valid_utf8(connection.request)) {
    callback = callback_from_request(connection.request, listener.expected_path, listener.port);
  }
  if (!callback) {
    send_answer(socket, http_answer("400 Bad Request", kRefusalBody));
    return Served::Refused;
  }
  send_answer(socket,
              http_answer("200 OK", callback->signed_in ? kReceivedPage : kNotCompletedPage));
  app.shell.emit(kCallbackEvent, callback->url);
  system::show_workspace(app);
  return Served::Delivered;
}

enum class Accepted { Some, None, Failed };

// Takes every connection waiting at the listening socket. Peers off the loopback address are
// closed without an answer; past the limit of open connections the oldest one is dropped,
// so that idle connections cannot keep a real redirect waiting.
Accepted accept_waiting(const Listener& listener, std::list<Connection>& open,
                        Clock::time_point now) {
  bool some = false;
  for (;;) {
    sockaddr_storage peer{};
    socklen_t peer_length = sizeof peer;
    const int accepted = accept4(listener.socket.get(), reinterpret_cast<sockaddr*>(&peer),
                                 &peer_length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return some ? Accepted::Some : Accepted::None;
      return Accepted::Failed;
    }
    UniqueFd socket(accepted);
    if (!is_loopback_peer(peer)) continue;
    if (open.size() == kOpenConnectionLimit) open.pop_front();
    open.push_back(Connection{.socket = std::move(socket), .accepted = now, .last_data = now});
    some = true;
  }
}

// Serves every connection at once, none waiting for another, and checks the 180-second limit
// and a cancel between every pass; sleeps one poll when a pass found nothing new.
void listen_for_callback(App app, const ListenerRuntime& runtime, const Listener& listener) {
  auto& access = app.state.oauth_access;
  const auto started = runtime.now();
  std::list<Connection> open;
  bool delivered = false;
  for (;;) {
    const auto now = runtime.now();
    if (now - started >= kListenLimit || access.generation.load() != listener.generation) break;
    const auto accepted = accept_waiting(listener, open, now);
    if (accepted == Accepted::Failed) break;
    bool progressed = accepted == Accepted::Some;
    for (auto& connection : open) progressed = read_arrived(connection, now) || progressed;
    for (auto connection = open.begin(); connection != open.end() && !delivered;) {
      if (!connection->due(now)) {
        ++connection;
        continue;
      }
      delivered = serve(app, listener, *connection) == Served::Delivered;
      connection = open.erase(connection);
    }
    if (delivered) break;
    if (!progressed) runtime.sleep(runtime.poll);
  }
  if (release(access, listener.generation) && !delivered) app.shell.emit(kTimeoutEvent, nullptr);
}

}  // namespace

ListenerRuntime system_listener_runtime() {
  return ListenerRuntime{
      .now = [] { return std::chrono::steady_clock::now(); },
      .sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
      .start_thread =
          [](std::function<void()> body) {
            try {
              std::thread(std::move(body)).detach();
              return true;
            } catch (const std::system_error&) {
              return false;
            }
          },
  };
}

Result<Loopback> start_oauth_loopback(App& app, const ListenerRuntime& runtime) {
  auto& access = app.state.oauth_access;
  {
    auto hold = access.busy.take();
    if (!hold) return fail(kLockFailed);
    if (**hold) return fail(kBusy);
  }
  // The lock is not held while binding, which may wait for an earlier listener's port.
  auto listener = std::make_shared<Listener>(bind_listener(runtime.port));
  if (!listener->socket) {
    return fail("The local login port is unavailable. Close the other login and retry.");
  }
  listener->port = bound_port(listener->socket.get());
  Loopback loopback;
  {
    auto hold = access.busy.take();
    if (!hold) return fail(kLockFailed);
    if (**hold) return fail(kBusy);  // another start won the race meanwhile
    const int flags = fcntl(listener->socket.get(), F_GETFL);
    if (flags < 0 || fcntl(listener->socket.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
      return fail(kCouldNotStart);
    }
    auto nonce = draw_nonce();
    if (!nonce) return fail(nonce.error());
    listener->expected_path = "/auth/" + *nonce;
    loopback.redirect_uri =
        "http://127.0.0.1:" + std::to_string(listener->port) + listener->expected_path;
    **hold = true;
    listener->generation = ++access.generation;
  }
  const bool started = runtime.start_thread(
      [app, runtime, listener] { listen_for_callback(app, runtime, *listener); });
  if (!started) {
    release(access, listener->generation);
    return fail(kCouldNotStart);
  }
  return loopback;
}

Result<void> cancel_oauth_loopback(OAuthAccess& access) {
  // Raised before the lock is taken, so the listener stops even when the lock is broken.
  ++access.generation;
  auto hold = access.busy.take();
  if (!hold) return fail(kLockFailed);
  **hold = false;
  return {};
}

}  // namespace vellacor::oauth
