/*
 * Assembles a complete HTTP answer as one string, with fixed headers between the given status and
 * body.
 */
#include "oauth/callback_answer.hpp"

namespace vellacor::oauth {

std::string http_answer(std::string_view status, std::string_view body) {
  std::string answer = "HTTP/1.1 ";
  answer += status;
  answer +=
      "\r\nContent-Type: text/html; charset=utf-8\r\n"
      "Cache-Control: no-store\r\n"
      "Referrer-Policy: no-referrer\r\n"
      "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; base-uri 'none'; "
      "frame-ancestors 'none'\r\n"
      "Content-Length: ";
  // The length counts bytes, not characters: a Chinese character in the pages takes three bytes in
  // UTF-8.
  answer += std::to_string(body.size());
  answer += "\r\nConnection: close\r\n\r\n";
  answer += body;
  return answer;
}

}  // namespace vellacor::oauth
