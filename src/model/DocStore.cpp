/*
 * Reads and writes the document as bytes, handing failures back as an Error value. Loading passes
 * the whole file through readWholeFile to decode; saving encodes first and reaches the disk only
 * if that succeeded. The last document's path is a separate matter, kept as text under one key of
 * the defaults store.
 */
#include "model/DocStore.h"

#include "model/JsonCodec.h"
#include "platform/UserDefaults.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace DocStore {

namespace fs = std::filesystem;

namespace {

Error readError(int code) {
    return Error{Error::Kind::read, code, std::system_category().message(code)};
}

// The whole file, or why it could not be read.
struct FileBytes {
    // Left empty whenever error is set, so a partly read file never reaches decode.
    std::string bytes;
    std::optional<Error> error;
};

FileBytes readWholeFile(const fs::path& path) {
    // Non-blocking open, so a named pipe in the file's place is refused
    // below instead of stalling the main thread until someone writes to it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {{}, readError(errno)};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the check holds for the very file that is
    // read afterwards.
    if (::fstat(fd, &st) != 0) {
        // Copied before close, which may overwrite errno.
        int e = errno;
        ::close(fd);
        return {{}, readError(e)};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A folder opens for reading without complaint, so it has to be caught here.
        if (S_ISDIR(st.st_mode)) return {{}, readError(EISDIR)};
        return {{}, Error{Error::Kind::read, 0, "it is not a regular file"}};
    }
    std::string bytes;
    // The size is only a hint for the allocation; the loop reads until end of file, even if the
    // file has grown since.
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A signal came before any byte was read, so trying again loses nothing.
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return {{}, readError(e)};
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {std::move(bytes), std::nullopt};
}

} // namespace

// ENOTDIR means a parent in the path is not a folder, as in "a.txt/b" where a.txt is a plain file.
bool Error::missing() const { return kind == Kind::read && (code == ENOENT || code == ENOTDIR); }

Loaded decode(std::string_view bytes) {
    auto r = jsonio::decodeText<ParlaneDocument>(bytes);
    if (!r.ok()) return Loaded{std::nullopt, Error{Error::Kind::decode, 0, r.error.description()}};
    return Loaded{std::move(r.value), {}};
}

Loaded load(const fs::path& from) {
    auto file = readWholeFile(from);
    if (file.error) return Loaded{std::nullopt, *file.error};
    return decode(file.bytes);
}

Encoded encode(const ParlaneDocument& document) {
    auto w = jsonio::encodeText(document, jsonio::Style::pretty);
    if (!w.ok()) return Encoded{{}, Error{Error::Kind::encode, 0, w.error}};
    return Encoded{std::move(w.text), std::nullopt};
}

std::optional<Error> save(const ParlaneDocument& document, const fs::path& to) {
    auto encoded = encode(document);
    if (encoded.error) return encoded.error;  // nothing was written
    // The writer returns an empty string on success, else the reason.
    std::string failed = platform::writeFileAtomically(to, encoded.text);
    if (!failed.empty()) return Error{Error::Kind::write, 0, std::move(failed)};
    return std::nullopt;
}

std::optional<fs::path> lastURL(const platform::UserDefaults& store) {
    auto text = store.stringValue(std::string(lastPathKey));
    if (!text || text->empty()) return std::nullopt;
    return fs::path(*text);
}

std::optional<fs::path> lastURL() { return lastURL(platform::UserDefaults::standard()); }

void setLastURL(const std::optional<fs::path>& path, platform::UserDefaults& store) {
    if (!path || path->empty()) {
        store.remove(std::string(lastPathKey));
        return;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(*path, ec);
    // Without a usable absolute form the path is kept as given. Normalising below works on the
    // text alone: "/shows/old/../a" becomes "/shows/a", with no links resolved.
    if (ec) absolute = *path;
    store.setValue(std::string(lastPathKey), absolute.lexically_normal().string());
}

void setLastURL(const std::optional<fs::path>& path) { setLastURL(path, platform::UserDefaults::standard()); }

} // namespace DocStore
