/*
 * Builds the paths and the form body sent to a HELO and judges what comes back, without doing any
 * network work itself. A reply passes through the HTTP status, then the JSON shape, then the
 * parameter name and its value, and the first check that fails decides the wording of the refusal.
 * Refusals carry two texts, a longer one for the log and a short one for the device table. A
 * sign-in is judged the same way and ends with the session cookie cut out of the response header.
 */
#include "devices/show/HELOAnswer.h"

#include "net/HostUrl.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace HELO {

namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The table phrase used when a refusal gives none of its own.
const std::string notAsHELO = "does not answer as a HELO";

NotHELO notHELO(std::string why, std::string row = notAsHELO) { return {std::move(why), std::move(row)}; }

// A decimal integer with an optional sign, nothing else, in range.
std::optional<std::int64_t> integerText(std::string_view s) {
    // " +12 " gives 12 and "-5" gives -5; a lone sign, "1.5" and an empty text give nothing.
    s = trimBlanks(s);
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // from_chars takes a minus but no plus: keep the minus, drop the plus.
    const std::string_view number = s.front() == '-' ? s : digits;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    // from_chars reports an error for a number outside 64 bits, which then gives nothing instead
    // of a clipped value.
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return v;
}

// The integer a "value" member gives. A JSON number outside the signed
// 64-bit range, or not finite, has no integer to give.
std::optional<std::int64_t> integerValue(const nlohmann::json& v) {
    if (v.is_string()) return integerText(v.get_ref<const std::string&>());
    // The JSON library counts unsigned numbers as integers too, so they are kept out here and go
    // through the range check below.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // 9223372036854775807 is the largest value let through; one more would not fit the signed
        // type.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        // The fraction is cut towards zero, so 2.7 gives 2 and -2.7 gives -2.
        const double whole = std::trunc(d);
        // -2^63 is a double exactly and in range; 2^63 is the first one out.
        if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) return std::nullopt;
        return static_cast<std::int64_t>(whole);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> url(std::string_view host, std::string_view path) { return HostUrl::make(host, path); }

std::string getPath(std::string_view param) { return "/config?action=get&paramid=" + std::string(param); }

// The stream command, third in its list, gives
// "/config?action=set&paramid=eParamID_ReplicatorCommand&value=3".
std::string setPath(Command command) {
    return "/config?action=set&paramid=" + std::string(commandParam) + "&value=" + std::to_string(value(command));
}

Answer read(int status, std::string_view body, std::string_view expecting) {
    if (status == 404)
        return notHELO(
            "answered 404 — either this is not a HELO, or its User Authentication is on and no password is saved for "
            "it on this computer (Password… under the HELO table)",
            "404 — not a HELO, or needs a password");
    if (status < 200 || status > 299) return notHELO("answered HTTP " + std::to_string(status) + ", not as a HELO");
    // With exceptions turned off, a body that is not JSON comes back as a discarded value, which
    // the next check must catch before anything is looked up in it.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    // The order matters: a const JSON object may be indexed only with a key it has, so contains()
    // comes before the lookup.
    if (json.is_discarded() || !json.is_object() || !json.contains("name") || !json["name"].is_string())
        return notHELO("answered, but not as a HELO (no parameter in its reply)");
    const std::string& name = json["name"].get_ref<const std::string&>();
    // The name must match the parameter asked for to the letter. The name in the message is cut to
    // 60 characters because the device chooses its length.
    if (name != expecting)
        return notHELO("answered about " + platform::text::firstGraphemes(name, 60) + ", not " + std::string(expecting) +
                       " — not as a HELO");
    std::optional<std::int64_t> value;
    // A missing value and one that is no integer end the same way, in the refusal below.
    if (const auto it = json.find("value"); it != json.end()) value = integerValue(*it);
    if (!value) return notHELO("answered " + std::string(expecting) + " with no value — not as a HELO");
    std::string valueName;
    if (const auto it = json.find("value_name"); it != json.end() && it->is_string())
        valueName = it->get_ref<const std::string&>();
    return Reply{name, *value, std::move(valueName)};
}

// Letters, digits and "-._~" stay as they are, and other bytes become "%" and two hex digits: the
// password "a b&" gives "password_provided=a%20b%26".
std::string loginBody(std::string_view password) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string body = "password_provided=";
    for (char c : password) {
        if (isAsciiLetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            body += c;
        } else {
            // A char may be signed, and a byte of 0x80 or more would then give a negative index
            // into the hex digits.
            const auto b = static_cast<unsigned char>(c);
            body += '%';
            body += hex[b >> 4];
            body += hex[b & 0x0F];
        }
    }
    return body;
}

// Success takes three things: a 2xx status, a "login" member that reads exactly "success", and a
// usable session cookie. A password that was accepted without such a cookie still counts as
// refused, since later requests would have nothing to carry.
Login readLogin(int status, std::optional<std::string_view> setCookie, std::string_view body) {
    if (status == 404) return Refused{"has nowhere to sign in (HTTP 404) — not a HELO", "404 — not a HELO"};
    if (status < 200 || status > 299)
        return Refused{"answered the sign-in with HTTP " + std::to_string(status), "sign-in refused"};
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("login") || !json["login"].is_string())
        return Refused{"did not answer the sign-in as a HELO does", "does not sign in as a HELO"};
    if (json["login"].get_ref<const std::string&>() != "success")
        return Refused{"did not take the password saved for it on this computer", "password refused"};
    if (setCookie)
        if (auto cookie = sessionCookie(*setCookie)) return SignedIn{std::move(*cookie)};
    return Refused{"took the password and gave no session to carry", "sign-in gave no session"};
}

// "session=abc; Path=/" gives "session=abc", with the name kept because the result goes into the
// Cookie header unchanged.
std::optional<std::string> sessionCookie(std::string_view setCookie) {
    static constexpr std::string_view prefix = "session=";
    std::size_t start = 0;
    while (start <= setCookie.size()) {
        // A comma ends a piece as well as a semicolon, so a session that follows another cookie in
        // a joined header value is found too.
        std::size_t end = setCookie.find_first_of(";,", start);
        if (end == std::string_view::npos) end = setCookie.size();
        const std::string_view piece = trimBlanks(setCookie.substr(start, end - start));
        start = end + 1;
        if (!piece.starts_with(prefix)) continue;
        // The first session piece decides, good or bad.
        const std::string_view rest = piece.substr(prefix.size());
        // The limit counts the characters after "session=", and an empty session is turned down.
        if (rest.empty() || rest.size() > 512) return std::nullopt;
        // One character outside this set, such as a blank or a quote, rejects the whole cookie.
        for (char c : rest)
            if (!isAsciiLetterOrDigit(c) && std::string_view("-._~+/=%!*").find(c) == std::string_view::npos)
                return std::nullopt;
        return std::string(piece);
    }
    return std::nullopt;
}

}  // namespace HELO
