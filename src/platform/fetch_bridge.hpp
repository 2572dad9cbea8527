#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
//   fetch_open {url, method, headers: [[name, value], ...], redirect?, timeout?} with the
//     request body as the call's bytes → the request's id `rid`; the URL is checked against
//     the scope before anything else happens. Headers a browser forbids a page to set (Host,
//     Cookie, Content-Length, Proxy-*, Sec-* and the like) are dropped. `timeout` is the
//     time the request may take from its send to the end of its body, in milliseconds
//     (20 seconds when absent); past it the request fails with "The request timed out.".
//   fetch_send {rid} → {status, statusText, url, redirected, headers} once the response's
//     head has arrived. Redirects follow the request's redirect mode ("follow", the
//     default; "error"; "manual", which answers the redirect itself), and every hop's URL
//     is checked against the scope.
//   fetch_read_body {rid} → the next bytes of the body; no bytes at its end.
//   fetch_cancel {rid} and fetch_cancel_body {rid} → null; they abort the transfer and
//     forget the request.
// Transfers run on at most six threads of the bridge's own, so a slow or endless response
// holds no worker of the program; a request sent while all six are busy waits its turn,
// its time limit running.
// A second, conditional scope is admitted only while its condition holds when a request is
// opened or redirected (the AI provider of the user's own key, while a key is stored).
namespace vellacor::platform {

struct ConditionalScope {
  std::vector<std::string> patterns;
  std::function<bool()> open;
};

class FetchBridge {
 public:
  explicit FetchBridge(std::span<const std::string> scope, ConditionalScope conditional = {});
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
  void run_transfers();
  void transfer(std::shared_ptr<Request> request);
  Result<void> admits(std::string_view url) const;

  config::UrlScope scope_;
  config::UrlScope conditional_scope_;
  std::function<bool()> conditional_open_;
  std::mutex lock_;
  std::condition_variable threads_ended_;
  std::map<std::uint64_t, std::shared_ptr<Request>> requests_;
  std::deque<std::shared_ptr<Request>> waiting_;  // sent, for the next free transfer thread
  std::uint64_t next_rid_ = 1;
  int running_ = 0;
};

}  // namespace vellacor::platform
