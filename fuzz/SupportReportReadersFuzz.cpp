// The support report's readers of the session log's end and of crash
// reports' heads, over any bytes (invalid UTF-8 included). The first byte is
// the number of lines wanted, the next two the byte cap; the rest is the
// file. Whatever is quoted must be whole UTF-8 lines of the file, within
// both caps: the log's end a suffix of it, a crash report's head a prefix.
#include "shell/SupportReportReaders.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

const std::string& scratchFile() {
    static const std::string path = [] {
        char name[] = "/tmp/parlane-fuzz-report-XXXXXX";
        const int fd = ::mkstemp(name);
        check(fd >= 0);
        ::close(fd);
        return std::string(name);
    }();
    return path;
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t maxLines = data[0];
    const std::size_t maxBytes = 1 + ((std::size_t{data[1]} << 8) | data[2]) % 4096;
    const std::string bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    {
        FILE* f = std::fopen(scratchFile().c_str(), "wb");
        check(f != nullptr);
        check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
        check(std::fclose(f) == 0);
    }
    namespace R = SupportReportReaders;
    const bool wholeIsText = R::isUtf8(bytes);
    const auto pieces = R::splitLines(bytes);

    if (auto tail = R::logTail(scratchFile(), maxLines, maxBytes)) {
        const std::string quoted = joinedLines(*tail);
        check(tail->size() <= maxLines);
        check(quoted.size() <= maxBytes);
        check(R::isUtf8(quoted));
        check(quoted.size() <= bytes.size() && bytes.compare(bytes.size() - quoted.size(), quoted.size(), quoted) == 0);
        if (wholeIsText && bytes.size() <= maxBytes && maxLines > 0) {
            const std::size_t n = std::min(maxLines, pieces.size());
            check(*tail == std::vector<std::string>(pieces.end() - static_cast<std::ptrdiff_t>(n), pieces.end()));
        }
    } else {
        check(!wholeIsText || bytes.size() > maxBytes);
    }

    if (auto head = R::fileHead(scratchFile(), maxLines, maxBytes)) {
        const std::string quoted = joinedLines(*head);
        check(head->size() <= maxLines);
        check(quoted.size() <= maxBytes);
        check(R::isUtf8(quoted));
        check(bytes.compare(0, quoted.size(), quoted) == 0);
        if (wholeIsText && bytes.size() <= maxBytes && maxLines > 0) {
            const std::size_t n = std::min(maxLines, pieces.size());
            check(*head == std::vector<std::string>(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(n)));
        }
    } else {
        check(!wholeIsText || bytes.size() > maxBytes);
    }
    return 0;
}
