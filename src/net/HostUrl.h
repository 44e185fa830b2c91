#pragma once
// The URL of a path on a device's host as the operator typed it ("name",
// "address", "address:port", "[v6]", "[v6]:port"). The HTTP device clients
// (HELO recorders, cameras) make their addresses here, so a host text can
// never carry a path, a user or another scheme into a request ("a/b" or
// "x@y" would send it elsewhere): anything but letters, digits, ".", "-",
// ":", "[" and "]" is refused. Pure; header only, so the codecs that use it
// and their fuzz targets need no other library.
#include <QString>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

namespace HostUrl {

// "http://" + host + path, fully encoded; nothing when the host text (blanks
// and tabs around it dropped) is empty, begins with ":", holds any other
// character than those above, or the whole does not parse as a URL with a
// host. Without a port in the host text the URL names none.
inline std::optional<std::string> make(std::string_view host, std::string_view path) {
    while (!host.empty() && (host.front() == ' ' || host.front() == '\t')) host.remove_prefix(1);
    while (!host.empty() && (host.back() == ' ' || host.back() == '\t')) host.remove_suffix(1);
    if (host.empty() || host.front() == ':') return std::nullopt;
    for (char c : host) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return std::nullopt;
    }
    const std::string text = "http://" + std::string(host) + std::string(path);
    const QUrl parsed(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
    return parsed.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace HostUrl
