/*
 * Hands raw request texts straight to callback_from_request, with no socket involved, and compares
 * the URL it rebuilds and its signed_in flag, or the refusal. The first test runs a table of
 * request lines against one fixed path, and the second changes the port. The last test pins the
 * bytes that http_answer puts around the fixed pages, so an edit to a page or a header shows up
 * here.
 */
#include "oauth/callback_request.hpp"

#include <gtest/gtest.h>

#include "oauth/callback_answer.hpp"

namespace vellacor::oauth {
namespace {

// The nonce is 32 lower-case hex digits. Several rows below spell it out by hand to alter it, so a
// change here must be repeated in them.
constexpr char kPath[] = "/auth/0123456789abcdef0123456789abcdef";
// The table calls callback_from_request without a port, so 53682 here has to match that
// parameter's default.
constexpr char kOrigin[] = "http://127.0.0.1:53682";

std::string get(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:53682\r\n\r\n";
}

TEST(OAuthCallbackRequest, AcceptsOnlyAWellFormedRedirectToThisSignIn) {
  struct Case {
    const char* name;
    std::string request;
    std::optional<std::string> url;  // nothing: refused
    // Stays false for rows whose redirect carries an error key, even an empty one; refused rows
    // never compare it.
    bool signed_in = false;
  };
  const std::string path = kPath;
  const std::string origin = kOrigin;
  // Accepted rows come first, refused ones after the blank line. Accepted queries are rewritten,
  // not copied: in a<b>'"%zz followed by the bytes C3 A9, the brackets and quotes become %3C, %3E,
  // %27 and %22, the two bytes become %C3%A9, and the malformed %zz stays as it is. Keys are
  // compared after decoding, so code and %63ode count as a repeat.
  const Case cases[] = {
      {"code", get(path + "?code=abc"), origin + path + "?code=abc", true},
      {"error and its description",
       get(path + "?error=access_denied&error_description=User+denied&error_code=7"),
       origin + path + "?error=access_denied&error_description=User+denied&error_code=7"},
      {"code and error", get(path + "?code=abc&error=x"), origin + path + "?code=abc&error=x"},
      {"code with an empty error", get(path + "?code=abc&error="),
       origin + path + "?code=abc&error="},
      {"only the first line counts", "GET " + path + "?code=a HTTP/1.1\nGET /x\r\n",
       origin + path + "?code=a", true},
      {"no protocol version", "GET " + path + "?code=a", origin + path + "?code=a", true},
      {"tabs between the words", "GET\t" + path + "?code=a\tHTTP/1.1\r\n",
       origin + path + "?code=a", true},
      {"dot segments resolved", get("/x/../auth/./0123456789abcdef0123456789abcdef?code=a"),
       origin + path + "?code=a", true},
      {"encoded dot segments", get("/x/%2E%2e/auth/0123456789abcdef0123456789abcdef?code=a"),
       origin + path + "?code=a", true},
      {"backslashes are slashes", get("/auth\\0123456789abcdef0123456789abcdef?code=a"),
       origin + path + "?code=a", true},
      {"query written as the URL standard does", get(path + "?code=a<b>'\"%zz\xC3\xA9"),
       origin + path + "?code=a%3Cb%3E%27%22%zz%C3%A9", true},
      {"empty pieces skipped", get(path + "?&code=a&&"), origin + path + "?&code=a&&", true},

      {"empty code and no error", get(path + "?code="), std::nullopt},
      {"key without a value", get(path + "?code"), std::nullopt},
      {"empty code and empty error", get(path + "?code=&error="), std::nullopt},
      {"only a description", get(path + "?error_description=x"), std::nullopt},
      {"no query", get(path), std::nullopt},
      {"empty query", get(path + "?"), std::nullopt},
      {"repeated key", get(path + "?code=a&code=b"), std::nullopt},
      {"repeated key, once percent-encoded", get(path + "?code=a&%63ode=b"), std::nullopt},
      {"repeated empty key", get(path + "?code=a&error=&error="), std::nullopt},
      {"state key", get(path + "?code=a&state=s"), std::nullopt},
      {"key decoded with a plus", get(path + "?code=a&error+code=1"), std::nullopt},
      {"fragment", get(path + "?code=a#frag"), std::nullopt},
      {"empty fragment", get(path + "?code=a#"), std::nullopt},
      {"wrong nonce", get("/auth/0123456789abcdef0123456789abcdee?code=a"), std::nullopt},
      {"nonce in another case", get("/auth/0123456789ABCDEF0123456789ABCDEF?code=a"), std::nullopt},
      {"trailing slash", get(path + "/?code=a"), std::nullopt},
      {"letter percent-encoded", get("/auth/%30123456789abcdef0123456789abcdef?code=a"),
       std::nullopt},
      {"two slashes", get("//auth/0123456789abcdef0123456789abcdef?code=a"), std::nullopt},
      {"absolute target", get(origin + path + "?code=a"), std::nullopt},
      {"POST", "POST " + path + "?code=a HTTP/1.1\r\n\r\n", std::nullopt},
      {"lower-case get", "get " + path + "?code=a HTTP/1.1\r\n\r\n", std::nullopt},
      {"method only", "GET\r\n\r\n", std::nullopt},
      {"empty request", "", std::nullopt},
      {"first line empty", "\r\nGET " + path + "?code=a HTTP/1.1\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    auto callback = callback_from_request(c.request, kPath);
    if (!c.url) {
      // GoogleTest evaluates the streamed message only when the check fails, which is when
      // callback holds a value, so the dereference is valid there.
      EXPECT_FALSE(callback) << c.name << ": " << callback->url;
      continue;
    }
    // An ASSERT, because the next lines dereference callback; a miss here also ends the run of the
    // rows after it.
    ASSERT_TRUE(callback) << c.name;
    EXPECT_EQ(callback->url, *c.url) << c.name;
    EXPECT_EQ(callback->signed_in, c.signed_in) << c.name;
  }
}

TEST(OAuthCallbackRequest, CallbackNamesTheListenersPort) {
  // The Host header written by get() still says 53682, so an expected URL with 40001 shows that
  // the port comes from the argument and not from the request.
  auto callback = callback_from_request(get(std::string(kPath) + "?code=x"), kPath, 40001);
  ASSERT_TRUE(callback);
  EXPECT_EQ(callback->url, std::string("http://127.0.0.1:40001") + kPath + "?code=x");
}

TEST(OAuthCallbackAnswer, AnswersAreExactBytes) {
  // Editing the page's text changes this size and the Content-Length expected further down; both
  // must be updated together.
  EXPECT_EQ(kReceivedPage.size(), 402u);
  EXPECT_EQ(kRefusalBody.size(), 26u);
  EXPECT_EQ(http_answer("400 Bad Request", kRefusalBody),
            "HTTP/1.1 400 Bad Request\r\n"
            "Content-Type: text/html; charset=utf-8\r\n"
            "Cache-Control: no-store\r\n"
            "Referrer-Policy: no-referrer\r\n"
            "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; base-uri "
            "'none'; frame-ancestors 'none'\r\n"
            "Content-Length: 26\r\n"
            "Connection: close\r\n"
            "\r\n"
            "Invalid Vellacor callback.");
  const auto received = http_answer("200 OK", kReceivedPage);
  EXPECT_TRUE(received.starts_with("HTTP/1.1 200 OK\r\n"));
  // The line breaks on both sides make this match one whole header line, so a length such as 4020
  // would not pass.
  EXPECT_NE(received.find("\r\nContent-Length: 402\r\n"), std::string::npos);
  EXPECT_TRUE(received.ends_with(std::string("\r\n\r\n") + std::string(kReceivedPage)));
  // The failed sign-in's page never says the login was received.
  EXPECT_EQ(kNotCompletedPage.find("received"), std::string::npos);
  EXPECT_EQ(kNotCompletedPage.find("已收到"), std::string::npos);
}

}  // namespace
}  // namespace vellacor::oauth
