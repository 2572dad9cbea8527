#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "config/url_scope.hpp"
#include "shell/shell.hpp"

// The page's network calls outside its own content security policy, carried out natively
// with libcurl within a URL scope. One request goes through five operations:
//   fetch_open {url, method, headers: [[name, value], ...], redirect?} with the request
//     body as the call's bytes → the request's id `rid`; the URL is checked against the
//     scope before anything else happens.
//   fetch_send {rid} → {status, statusText, url, redirected, headers} once the response's
//     head has arrived. Redirects follow the request's redirect mode ("follow", the
//     default; "error"; "manual", which answers the redirect itself), and every hop's URL
//     is checked against the scope.
//   fetch_read_body {rid} → the next bytes of the body; no bytes at its end.
//   fetch_cancel {rid} and fetch_cancel_body {rid} → null; they abort the transfer and
//     forget the request.
// Each transfer runs on a thread of its own, so a slow or endless response holds no worker.
namespace vellacor::platform {

class FetchBridge {
 public:
  explicit FetchBridge(std::span<const std::string> scope);
  // Cancels every transfer and waits for their threads.
  ~FetchBridge();
  FetchBridge(const FetchBridge&) = delete;
  FetchBridge& operator=(const FetchBridge&) = delete;

  static bool handles(std::string_view command);
  // Runs one operation; answers through `respond`, from the transfer's thread for the
  // operations that wait for the network.
  void handle(const shell::Call& call, shell::Responder respond);

  struct Request;

 private:
  void open(const shell::Call& call, const shell::Responder& respond);
  void send(std::shared_ptr<Request> request, shell::Responder respond);
  void read_body(std::shared_ptr<Request> request, shell::Responder respond);
  void forget(std::uint64_t rid);
  void transfer(std::shared_ptr<Request> request);

  config::UrlScope scope_;
  std::mutex lock_;
  std::condition_variable threads_ended_;
  std::map<std::uint64_t, std::shared_ptr<Request>> requests_;
  std::uint64_t next_rid_ = 1;
  int running_ = 0;
};

}  // namespace vellacor::platform
