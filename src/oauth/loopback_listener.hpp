#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/result.hpp"
#include "oauth/callback_request.hpp"
#include "oauth/oauth_access.hpp"

namespace vellacor {
struct App;
}

namespace vellacor::oauth {

inline constexpr char kCallbackEvent[] = "desktop-oauth-callback";
inline constexpr char kTimeoutEvent[] = "desktop-oauth-timeout";
inline constexpr std::chrono::seconds kListenLimit{180};

// What the listener needs besides its socket. Tests pass their own clock, a port of their
// choosing (0: any free one) and a thread starter.
struct ListenerRuntime {
  std::uint16_t port = kLoopbackPort;
  std::chrono::milliseconds poll{100};  // pause after an accept that found nobody waiting
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
  // Runs the listener on a thread of its own; answers false when none could be started.
  std::function<bool(std::function<void()>)> start_thread;
};
ListenerRuntime system_listener_runtime();

// The answer of `start_oauth_loopback`: where the browser is to send the user back to.
struct Loopback {
  std::string redirect_uri;  // "http://127.0.0.1:53682/auth/" and 32 hexadecimal digits
};

// Body of the command `start_oauth_loopback`: binds the one-shot listener on the loopback
// address and starts its thread. The thread serves every connection at once, each for at
// most 2 seconds without data and 5 seconds in all, and accepts only a well-formed redirect to this
// sign-in's own path (every other request gets "400 Bad Request" and it goes on waiting),
// answers the browser, sends `desktop-oauth-callback` with the callback URL and brings the
// main window forward. After 180 seconds without one it sends `desktop-oauth-timeout`. A
// cancel, or a newer sign-in, ends it without any event.
Result<Loopback> start_oauth_loopback(App& app,
                                      const ListenerRuntime& runtime = system_listener_runtime());

// Body of the command `cancel_oauth_loopback`: the waiting listener, if any, stops at its
// next poll without an event, and a new sign-in may start at once.
Result<void> cancel_oauth_loopback(OAuthAccess& access);

}  // namespace vellacor::oauth
