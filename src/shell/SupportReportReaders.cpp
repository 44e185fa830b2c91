#include "shell/SupportReportReaders.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SupportReportReaders {

namespace {

// A regular file opened for reading, never through a link and never waiting
// on a pipe; -1 when it is anything else.
int openRegularForReport(const std::filesystem::path& file, bool trustedOwnersOnly, struct stat& st) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (trustedOwnersOnly && st.st_uid != ::geteuid() && st.st_uid != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads exactly n bytes at offset into out; false on an error or a file that
// shrank meanwhile.
bool readAtForReport(int fd, char* out, std::size_t n, off_t offset) {
    while (n > 0) {
        ssize_t got = ::pread(fd, out, n, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        n -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool reportContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Where the last whole character of the bytes ends: a sequence the end cuts
// is left out.
std::size_t reportWholeCharactersEnd(std::string_view bytes) {
    std::size_t end = bytes.size();
    std::size_t back = 0;
    while (back < 4 && back < end && reportContinuationByte(static_cast<unsigned char>(bytes[end - 1 - back]))) ++back;
    if (back >= end) return end;
    const auto lead = static_cast<unsigned char>(bytes[end - 1 - back]);
    std::size_t need = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    return back + 1 < need ? end - 1 - back : end;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        char32_t cp = 0;
        if ((c >> 5) == 0x6) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c >> 4) == 0xE) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            if (!reportContinuationByte(d)) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find('\n', from);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(from));
            return pieces;
        }
        pieces.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
}

std::optional<std::vector<std::string>> logTail(const std::filesystem::path& file, std::size_t maxLines,
                                                std::size_t maxBytes) {
    struct stat st {};
    const int fd = openRegularForReport(file, false, st);
    if (fd < 0) return std::nullopt;
    if (maxLines == 0) {
        ::close(fd);
        return std::vector<std::string>{};
    }
    const auto size = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
    const std::size_t lowest = size > maxBytes ? size - maxBytes : 0;
    // Chunks from the end backwards, until the line feed before the first
    // wanted line is found or the cap is reached.
    constexpr std::size_t chunk = 64 * 1024;
    std::string tail;  // the bytes [pos, size), filled from the back
    std::size_t pos = size;
    std::size_t feeds = 0;
    std::optional<std::size_t> start;         // absolute offset of the first wanted byte
    std::optional<std::size_t> earliestFeed;  // of the bytes read so far
    while (!start && pos > lowest) {
        const std::size_t n = std::min(chunk, pos - lowest);
        std::string piece(n, '\0');
        if (!readAtForReport(fd, piece.data(), n, static_cast<off_t>(pos - n))) {
            ::close(fd);
            return std::nullopt;
        }
        for (std::size_t k = n; k-- > 0;) {
            if (piece[k] != '\n') continue;
            earliestFeed = pos - n + k;
            if (++feeds == maxLines) {
                start = pos - n + k + 1;
                break;
            }
        }
        tail.insert(0, piece);
        pos -= n;
    }
    ::close(fd);
    std::size_t from = 0;  // within tail
    if (start) {
        from = *start - pos;
    } else if (lowest > 0) {
        // The cap fell inside a line: that line is left out; a last line
        // longer than the cap keeps its end from a character's start.
        if (earliestFeed) {
            from = *earliestFeed + 1 - pos;
        } else {
            while (from < tail.size() && reportContinuationByte(static_cast<unsigned char>(tail[from]))) ++from;
        }
    }
    const std::string_view kept = std::string_view(tail).substr(from);
    if (!isUtf8(kept)) return std::nullopt;
    return splitLines(kept);
}

std::optional<std::vector<std::string>> fileHead(const std::filesystem::path& file, std::size_t maxLines,
                                                 std::size_t maxBytes, bool trustedOwnersOnly) {
    struct stat st {};
    const int fd = openRegularForReport(file, trustedOwnersOnly, st);
    if (fd < 0) return std::nullopt;
    if (maxLines == 0) {
        ::close(fd);
        return std::vector<std::string>{};
    }
    std::string head(maxBytes, '\0');
    std::size_t got = 0;
    while (got < maxBytes) {
        ssize_t n = ::read(fd, head.data() + got, maxBytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Whether the cap cut the file: one byte more tells.
    bool cut = false;
    if (got == maxBytes) {
        char more = 0;
        ssize_t n = 0;
        do n = ::read(fd, &more, 1);
        while (n < 0 && errno == EINTR);
        cut = n > 0;
    }
    ::close(fd);
    head.resize(got);
    std::string_view kept(head);
    if (cut) kept = kept.substr(0, reportWholeCharactersEnd(kept));
    if (!isUtf8(kept)) return std::nullopt;
    auto pieces = splitLines(kept);
    if (pieces.size() > maxLines) pieces.resize(maxLines);
    return pieces;
}

std::vector<std::string> crashNames(const std::filesystem::path& folder, std::size_t keep) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        std::string lower = name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (lower.find("parlane") != std::string::npos) names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    if (names.size() > keep) names.erase(names.begin(), names.end() - static_cast<std::ptrdiff_t>(keep));
    return names;
}

}  // namespace SupportReportReaders
