/*
 * Finds the ZeroTier service's port and token on disk and turns them into checked values. Reading
 * and judging are kept apart: readPort and readToken fetch bounded text through readSmallFile,
 * then pass it to portFrom or tokenFrom, which touch no file. A missing file, an oversized one and
 * wrong content all end as an empty optional, so a caller needs one test. Nothing is kept between
 * calls.
 */
#include "net/ZeroTierFiles.h"

#include <QDir>

#include <algorithm>
#include <charconv>
#include <fstream>

namespace ZeroTierFiles {

namespace {

// Both files hold a few dozen bytes; a longer one is something else.
constexpr std::size_t longestFile = 4096;

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte beyond the limit is asked for, so a file of exactly 4096 bytes passes while a
    // longer one yields 4097 and is refused below.
    std::string text(longestFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A short file sets the eof and fail flags on this read, which is normal here; only bad means
    // a failed read.
    if (in.bad()) return std::nullopt;
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > longestFile) return std::nullopt;
    text.resize(got);
    return text;
}

} // namespace

Paths system() {
    const std::filesystem::path service = "/var/lib/zerotier-one";
    const std::filesystem::path home = QDir::homePath().toStdString();
    return Paths{service / "zerotier-one.port", {home / ".zeroTierOneAuthToken", service / "authtoken.secret"}};
}

std::optional<std::uint16_t> portFrom(std::string_view text) {
    const auto digits = trimmed(text);
    // The empty test is needed because all_of is true of an empty range.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The range is judged before the cast: 70000 would otherwise wrap to 4464. A number too long
    // for unsigned is reported through ec.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<std::string> tokenFrom(std::string_view text) {
    const auto token = trimmed(text);
    if (token.empty() || !std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; }))
        return std::nullopt;
    return std::string(token);
}

std::optional<std::uint16_t> readPort(const std::filesystem::path& file) {
    const auto text = readSmallFile(file);
    return text ? portFrom(*text) : std::nullopt;
}

std::optional<std::string> readToken(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        const auto text = readSmallFile(file);
        // A file that can't be read, or holds no valid token, passes the search on to the next
        // path.
        if (!text) continue;
        if (auto token = tokenFrom(*text)) return token;
    }
    return std::nullopt;
}

} // namespace ZeroTierFiles
