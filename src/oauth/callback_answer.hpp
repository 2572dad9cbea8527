#pragma once

#include <string>
#include <string_view>

namespace vellacor::oauth {

// What the browser shows after its redirect reached the listener. Each page shows its
// English line, or the Simplified or Traditional Chinese one by the browser's language, and
// replaces the address "/" so the authorisation code does not stay in the address bar.
inline constexpr std::string_view kReceivedPage =
    "<!doctype html><meta charset=utf-8><title>Vellacor</title><p id=m>Login received. Return "
    "to Vellacor.</p><script>var "
    "l=(navigator.language||'').toLowerCase(),m=document.getElementById('m');if(/^zh-(cn|sg|hans)/"
    ".test(l))m.textContent='已收到登录，请返回 Vellacor。';else "
    "if(l.indexOf('zh')===0)m.textContent='已收到登入，請返回 "
    "Vellacor。';history.replaceState(null,'','/');</script>";
// For a redirect that carries an error or no code: the page hands it on, but no sign-in
// follows from it.
inline constexpr std::string_view kNotCompletedPage =
    "<!doctype html><meta charset=utf-8><title>Vellacor</title><p id=m>Login was not completed. "
    "Return to Vellacor.</p><script>var "
    "l=(navigator.language||'').toLowerCase(),m=document.getElementById('m');if(/^zh-(cn|sg|hans)/"
    ".test(l))m.textContent='登录未完成，请返回 Vellacor。';else "
    "if(l.indexOf('zh')===0)m.textContent='登入未完成，請返回 "
    "Vellacor。';history.replaceState(null,'','/');</script>";
inline constexpr std::string_view kRefusalBody = "Invalid Vellacor callback.";

// The whole HTTP answer: status line, the fixed headers (the refusal's too are text/html),
// an empty line and the body. `status` is "200 OK" or "400 Bad Request".
std::string http_answer(std::string_view status, std::string_view body);

}  // namespace vellacor::oauth
