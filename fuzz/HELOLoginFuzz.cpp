// A HELO sign-in answer of any status, Set-Cookie header and body: a
// sign-in carries exactly the session cookie the header gives, and the
// cookie is never longer than a session may be.
#include "devices/show/HELOAnswer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int status = 100 + (data[0] | (data[1] << 8)) % 500;
    // The third byte says whether there is a header; the header runs to the
    // first line break, the body is what follows it.
    const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t split = std::min(rest.find('\n'), rest.size());
    std::optional<std::string_view> setCookie;
    if (data[2] & 1) setCookie = rest.substr(0, split);
    const std::string_view body = split < rest.size() ? rest.substr(split + 1) : std::string_view();

    if (setCookie) {
        const auto cookie = HELO::sessionCookie(*setCookie);
        if (cookie) {
            check(cookie->starts_with("session="));
            check(cookie->size() > 8 && cookie->size() <= 8 + 512);
            check(setCookie->find(*cookie) != std::string_view::npos);
            check(HELO::sessionCookie(*cookie) == cookie);
        }
    }
    const auto login = HELO::readLogin(status, setCookie, body);
    if (const auto* in = std::get_if<HELO::SignedIn>(&login)) {
        check(status >= 200 && status <= 299 && setCookie);
        check(HELO::sessionCookie(*setCookie) == in->cookie);
    } else {
        const auto& refused = std::get<HELO::Refused>(login);
        check(!refused.why.empty() && !refused.row.empty());
    }
    return 0;
}
