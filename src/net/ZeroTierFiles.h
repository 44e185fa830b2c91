#pragma once
// The two files the ZeroTier service writes that the names lookup reads: the
// port of its local HTTP interface, and the token that interface wants.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZeroTierFiles {

struct Paths {
    std::filesystem::path port;
    std::vector<std::filesystem::path> tokens;  // the first that holds a token wins
};

// The service's own files: /var/lib/zerotier-one/zerotier-one.port, and the
// user's copy of the token (~/.zeroTierOneAuthToken, home as it is now)
// before the system's.
Paths system();

// The port in a port file's text: a decimal number 1-65535, white space and
// line ends around it allowed. Anything else (a host, a path, a sign, a
// second number) is no port: the text never becomes part of an address.
std::optional<std::uint16_t> portFrom(std::string_view text);

// The token in a token file's text, trimmed like the port. Only visible
// ASCII goes into a request header; anything else, or nothing, is no token.
std::optional<std::string> tokenFrom(std::string_view text);

// The files read: absent when unreadable, too long to be what they should
// hold, or holding something else.
std::optional<std::uint16_t> readPort(const std::filesystem::path& file);
std::optional<std::string> readToken(const std::vector<std::filesystem::path>& files);

} // namespace ZeroTierFiles
