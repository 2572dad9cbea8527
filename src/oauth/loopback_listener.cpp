#include "oauth/loopback_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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
constexpr timeval kConnectionTimeout{.tv_sec = 2, .tv_usec = 0};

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

// The request as far as it has arrived: up to the end of its header block, the end of the
// stream, an error or a timeout, or once 16 KiB are in.
std::string read_request(int connection) {
  std::string request;
  char piece[kReadPiece];
  while (request.size() < kRequestLimit && request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = recv(connection, piece, sizeof piece, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    request.append(piece, static_cast<std::size_t>(got));
  }
  return request;
}

// Errors of the write are ignored: the browser may have gone already.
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

enum class Served { Refused, Delivered };

// Answers one connection; a valid redirect is handed to the page.
Served serve(App& app, const Listener& listener, int connection) {
  // The accepted socket blocks (it does not inherit the listener's non-blocking mode), and
  // each read and write waits at most 2 seconds.
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &kConnectionTimeout, sizeof kConnectionTimeout);
  setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &kConnectionTimeout, sizeof kConnectionTimeout);
  const auto request = read_request(connection);
  std::optional<Callback> callback;
  if (attachments::valid_utf8(request)) {
    callback = callback_from_request(request, listener.expected_path, listener.port);
  }
  if (!callback) {
    send_answer(connection, http_answer("400 Bad Request", kRefusalBody));
    return Served::Refused;
  }
  send_answer(connection,
              http_answer("200 OK", callback->signed_in ? kReceivedPage : kNotCompletedPage));
  app.shell.emit(kCallbackEvent, callback->url);
  system::show_workspace(app);
  return Served::Delivered;
}

void listen_for_callback(App app, const ListenerRuntime& runtime, const Listener& listener) {
  auto& access = app.state.oauth_access;
  const auto started = runtime.now();
  bool delivered = false;
  while (runtime.now() - started < kListenLimit &&
         access.generation.load() == listener.generation) {
    sockaddr_storage peer{};
    socklen_t peer_length = sizeof peer;
    const int accepted = accept4(listener.socket.get(), reinterpret_cast<sockaddr*>(&peer),
                                 &peer_length, SOCK_CLOEXEC);
    if (accepted < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        runtime.sleep(runtime.poll);
        continue;
      }
      if (errno == EINTR) continue;
      break;
    }
    UniqueFd connection(accepted);
    // A peer off the loopback address is closed without an answer.
    if (!is_loopback_peer(peer)) continue;
    if (serve(app, listener, connection.get()) == Served::Delivered) {
      delivered = true;
      break;
    }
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
