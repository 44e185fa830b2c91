#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* kBytesKey = "base64";  // marker object for bytes that are not JSON

std::string errnoText(int e) { return std::strerror(e); }

// Serialises read-modify-write across processes.
class FileLock {
public:
    explicit FileLock(const fs::path& target) {
        auto lockPath = target;
        lockPath += ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

std::string writeFileAtomically(const fs::path& target, const std::string& data) {
    std::error_code ec;
    // A show file reached through a symbolic link is written where the link
    // points, so the link and what it points to never part ways.
    fs::path file = target;
    if (fs::is_symlink(target, ec)) {
        auto resolved = fs::weakly_canonical(target, ec);
        if (!ec) file = resolved;
    }
    // The folder is never made here: a show's folder that has gone (an
    // unplugged share, say) must fail the write, not be made again on the
    // local disk where the show would hide once the share is back.
    auto dir = file.parent_path();
    if (dir.empty()) dir = ".";
    std::string tmpName = ".";
    tmpName += file.filename().string();
    tmpName += ".XXXXXX";
    std::string tmpl = (dir / tmpName).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return "could not create a file in " + dir.string() + ": " + errnoText(errno);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            ::unlink(name.data());
            return "could not write " + file.string() + ": " + errnoText(e);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int e = errno;
        ::unlink(name.data());
        return "could not write " + file.string() + ": " + errnoText(e);
    }
    // Keep the permissions of the file being replaced, else the usual 0644.
    struct stat st {};
    ::chmod(name.data(), ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    if (::rename(name.data(), file.c_str()) != 0) {
        int e = errno;
        ::unlink(name.data());
        return "could not replace " + file.string() + ": " + errnoText(e);
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {
    std::lock_guard lock(m_);
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    FileLock fl(file_);
    cache_ = std::make_unique<json>(readLocked());
}

UserDefaults::~UserDefaults() = default;

fs::path UserDefaults::standardPath() {
    fs::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = fs::path(h) / ".config";
    } else {
        base = fs::temp_directory_path();
    }
    return base / "Parlane" / "defaults.json";
}

UserDefaults& UserDefaults::standard() {
    // One store per place, kept for the life of the process: a reference
    // once handed out stays valid when the place changes.
    static std::mutex mutex;
    static std::map<fs::path, std::unique_ptr<UserDefaults>> stores;
    const fs::path path = standardPath();
    std::lock_guard lock(mutex);
    auto& store = stores[path];
    if (!store) store = std::make_unique<UserDefaults>(path);
    return *store;
}

json UserDefaults::readLocked() {
    std::ifstream in(file_, std::ios::binary);
    damagedInPlace_ = false;
    if (!in) return json::object();  // no file yet: empty defaults
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) return parsed;

    // Damaged: keep it for the operator, start empty, never write over it.
    fs::path aside = file_;
    aside += ".bad";
    for (int n = 1; fs::exists(aside); ++n) {
        aside = file_;
        aside += ".";
        aside += std::to_string(n);
        aside += ".bad";
    }
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (ec) {
        damagedInPlace_ = true;
        lastError_ = "could not move the damaged " + file_.string() + " aside: " + ec.message();
    } else {
        movedAside_ = aside;
    }
    return json::object();
}

bool UserDefaults::writeLocked(const json& obj) {
    // A damaged file that could not be moved aside is left as it is.
    if (damagedInPlace_) return false;
    std::string err = writeFileAtomically(file_, obj.dump(2) + "\n");
    if (!err.empty()) {
        lastError_ = err;
        return false;
    }
    return true;
}

template <class F> bool UserDefaults::modify(F&& change) {
    std::lock_guard lock(m_);
    FileLock fl(file_);
    json current = readLocked();
    change(current);
    change(*cache_);
    return writeLocked(current);
}

std::optional<json> UserDefaults::value(const std::string& key) const {
    std::lock_guard lock(m_);
    auto it = cache_->find(key);
    if (it == cache_->end()) return std::nullopt;
    return *it;
}

bool UserDefaults::setValue(const std::string& key, const json& v) {
    return modify([&](json& o) { o[key] = v; });
}

bool UserDefaults::remove(const std::string& key) {
    return modify([&](json& o) { o.erase(key); });
}

std::optional<std::string> UserDefaults::bytes(const std::string& key) const {
    auto v = value(key);
    if (!v) return std::nullopt;
    if (v->is_object() && v->size() == 1 && v->contains(kBytesKey) && (*v)[kBytesKey].is_string()) {
        auto raw = QByteArray::fromBase64(QByteArray::fromStdString((*v)[kBytesKey].get<std::string>()));
        return raw.toStdString();
    }
    return v->dump();
}

bool UserDefaults::setBytes(const std::string& key, const std::string& data) {
    json parsed = json::parse(data, nullptr, false);
    if (!parsed.is_discarded()) return setValue(key, parsed);
    json wrapped = json::object();
    wrapped[kBytesKey] = QByteArray::fromStdString(data).toBase64().toStdString();
    return setValue(key, wrapped);
}

std::optional<bool> UserDefaults::boolValue(const std::string& key) const {
    auto v = value(key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<std::string> UserDefaults::stringValue(const std::string& key) const {
    auto v = value(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::vector<std::string>> UserDefaults::stringArray(const std::string& key) const {
    auto v = value(key);
    if (!v || !v->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& e : *v) {
        if (!e.is_string()) return std::nullopt;
        out.push_back(e.get<std::string>());
    }
    return out;
}

void UserDefaults::reload() {
    std::lock_guard lock(m_);
    FileLock fl(file_);
    *cache_ = readLocked();
}

std::optional<fs::path> UserDefaults::movedAside() const {
    std::lock_guard lock(m_);
    return movedAside_;
}

bool UserDefaults::damagedInPlace() const {
    std::lock_guard lock(m_);
    return damagedInPlace_;
}

std::string UserDefaults::lastError() const {
    std::lock_guard lock(m_);
    return lastError_;
}

} // namespace platform
