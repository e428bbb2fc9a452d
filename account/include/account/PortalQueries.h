#pragma once

// The two small reads around the login exchange: the portal user id of a login cookie, and
// the captcha picture the ID service names.

#include <string>

namespace account {

constexpr const char* kUserIdPath = "/app/getVeloraId.jsp";
// The id service's reply is the id alone; anything longer is not an id.
constexpr size_t kMaxUserIdReplyBytes = 21;
constexpr size_t kMaxUserIdChars = 14;
constexpr size_t kMaxCaptchaBytes = 256 * 1024;

// Asks the toolbar id service (over verified TLS) for the id the cookie belongs to. False, and
// `id` emptied, when the request fails, or the reply is empty, longer than 21 bytes, or holds
// more than 14 characters once blanks and line ends are removed.
bool QueryPortalUserId(const std::string& cookie, std::string& id);

// The captcha picture into memory: only an https address on the ID service's host, at most
// kMaxCaptchaBytes. False (and `bytes` emptied) otherwise.
bool FetchCaptchaPicture(const std::string& url, std::string& bytes);

} // namespace account
