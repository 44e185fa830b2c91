#pragma once
// What the program knows of a HELO's HTTP parameter API: its port, the
// parameters it reads, the paths of a read and of a command, the URL made
// from the host the operator typed, and how a parameter answer, a sign-in
// answer and a session cookie are judged. Every function is pure: the HELO
// client makes the requests and hands what came back to these.
#include "devices/show/HELOCommand.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace HELO {

inline constexpr int defaultPort = 80;
inline constexpr std::string_view commandParam = "eParamID_ReplicatorCommand";
inline constexpr std::string_view recordStateParam = "eParamID_ReplicatorRecordState";
inline constexpr std::string_view streamStateParam = "eParamID_ReplicatorStreamState";
inline constexpr std::string_view loginPath = "/authenticator/login";

// One parameter as the device reported it; valueName is empty when the
// device gave no name for the value.
struct Reply {
    std::string name;
    std::int64_t value = 0;
    std::string valueName;
    bool operator==(const Reply&) const = default;
};

// A device that did not answer as a HELO: why follows the host and a blank
// in a log line, row is the short phrase for the device table.
struct NotHELO {
    std::string why;
    std::string row;
    bool operator==(const NotHELO&) const = default;
};
using Answer = std::variant<Reply, NotHELO>;

// A sign-in that worked gives the text to send back in the Cookie header.
struct SignedIn {
    std::string cookie;
    bool operator==(const SignedIn&) const = default;
};
struct Refused {
    std::string why;
    std::string row;
    bool operator==(const Refused&) const = default;
};
using Login = std::variant<SignedIn, Refused>;

// The URL of path on the host as typed (a name or an address, maybe with
// ":port"); nothing when the host text holds anything but letters, digits,
// ".", "-", ":", "[" and "]", or the whole does not parse as a URL with a
// host. Without a port in the host text the URL names none.
std::optional<std::string> url(std::string_view host, std::string_view path);

std::string getPath(std::string_view param);
std::string setPath(Command command);

// The judgement of the answer to a read of the parameter expecting.
Answer read(int status, std::string_view body, std::string_view expecting);

// The form body of a sign-in with the password.
std::string loginBody(std::string_view password);
Login readLogin(int status, std::optional<std::string_view> setCookie, std::string_view body);
// The "session=..." cookie in a Set-Cookie header value, to send back as it is.
std::optional<std::string> sessionCookie(std::string_view setCookie);

}  // namespace HELO
