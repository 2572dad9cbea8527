/*
 * Runs a small HTTP server on its own thread, from construction to destruction. For each
 * connection it reads the head up to the blank line and the body by its Content-Length, records
 * the request, runs the handler registered for the path, or answers 404, and closes. The routes
 * and the recorded requests are shared with the test thread under one mutex. A route must be set
 * before its request is sent, and a handler that blocks holds up later connections and the
 * destructor.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vellacor::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: one connection at a time, each route
// writes its whole answer to the socket. Records the requests it saw.
class HttpTestServer {
 public:
  // The path keeps its query string; the head holds the request line and the headers without the
  // final blank line.
  struct Request {
    std::string method;
    std::string path;
    std::string head;
    std::string body;
  };
  using Route = std::function<void(int socket, const Request& request)>;

  HttpTestServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 16);
    // Started last, when the socket listens and the port is known, so the thread finds its members
    // ready.
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpTestServer() {
    // The flag ends the loop if a handler is running, while the shutdown wakes a blocked accept.
    // The join then waits for the current handler to return.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }

  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void route(const std::string& path, Route route) {
    std::lock_guard hold(lock_);
    routes_[path] = std::move(route);
  }
  // Returns a copy, so the caller can walk through it while the server adds more.
  std::vector<Request> requests() const {
    std::lock_guard hold(lock_);
    return requests_;
  }

  static void send_all(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a vanished
      // client into an error return instead of a SIGPIPE that would end the test process.
      auto count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (count <= 0) return;
      sent += static_cast<std::size_t>(count);
    }
  }
  // The headers are pasted in as they are, so each one must bring its own "\r\n".
  static std::string response(int status, const std::string& reason, const std::string& headers,
                              const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
  }

 private:
  void serve() {
    while (!stopping_) {
      int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      Request request;
      std::string data;
      char buffer[4096];
      while (data.find("\r\n\r\n") == std::string::npos) {
        auto count = ::recv(client, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        data.append(buffer, static_cast<std::size_t>(count));
      }
      auto end = data.find("\r\n\r\n");
      if (end == std::string::npos) {
        ::close(client);
        continue;
      }
      request.head = data.substr(0, end);
      // The last recv may already have brought part of the body; it starts after the four bytes of
      // the blank line.
      request.body = data.substr(end + 4);
      auto length_at = request.head.find("Content-Length: ");
      // 16 is the length of "Content-Length: "; without that header the body counts as empty.
      std::size_t length =
          length_at == std::string::npos ? 0 : std::stoul(request.head.substr(length_at + 16));
      while (request.body.size() < length) {
        auto count = ::recv(client, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        request.body.append(buffer, static_cast<std::size_t>(count));
      }
      auto space = request.head.find(' ');
      request.method = request.head.substr(0, space);
      // For "GET /hello?x=1 HTTP/1.1" the spaces are at 3 and 14, so 10 characters from position 4
      // are the path.
      request.path = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
      // The handler is copied out and run without the lock, so a slow one does not block
      // requests() or route().
      Route route;
      {
        std::lock_guard hold(lock_);
        // Recorded before the handler runs, so a client that has its answer can rely on finding
        // the request here.
        requests_.push_back(request);
        auto query = request.path.find('?');
        auto found = routes_.find(request.path.substr(0, query));
        if (found != routes_.end()) route = found->second;
      }
      if (route) {
        route(client, request);
      } else {
        send_all(client, response(404, "Not Found", "", "missing"));
      }
      ::close(client);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::map<std::string, Route> routes_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace vellacor::testing
