#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

#include "platform/Dispatch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>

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

// Bytes as the file keeps them: JSON text as that value, else base64.
json bytesValue(const std::string& data) {
    json parsed = json::parse(data, nullptr, false);
    if (!parsed.is_discarded()) return parsed;
    json wrapped = json::object();
    wrapped[kBytesKey] = QByteArray::fromStdString(data).toBase64().toStdString();
    return wrapped;
}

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

// What one read of the file found. The caller holds the file's lock.
struct FileRead {
    json object = json::object();
    std::optional<fs::path> movedAside;
    bool damagedInPlace = false;
    std::string error;
};

FileRead readFile(const fs::path& file) {
    FileRead read;
    std::ifstream in(file, std::ios::binary);
    if (!in) return read;  // no file yet: empty defaults
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        read.object = std::move(parsed);
        return read;
    }

    // Damaged: keep it for the operator, start empty, never write over it.
    fs::path aside = file;
    aside += ".bad";
    for (int n = 1; fs::exists(aside); ++n) {
        aside = file;
        aside += ".";
        aside += std::to_string(n);
        aside += ".bad";
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        read.damagedInPlace = true;
        read.error = "could not move the damaged " + file.string() + " aside: " + ec.message();
    } else {
        read.movedAside = aside;
    }
    return read;
}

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

// A change of one key: its new value, or none when the key goes.
struct UserDefaults::Change {
    std::string key;
    std::optional<json> value;
};

// What every store of one file in this process shares: the changes handed
// and not yet taken by a write, and the outcomes of the writes done. The
// lock is never held while the file is read or written, nor while calling
// out, so handing a change never waits for the disk.
struct UserDefaults::Writes {
    struct State {
        std::mutex lock;
        std::map<std::string, std::optional<json>> waiting;  // the newest change of each key
        std::vector<Written> toTell;                         // of the changes waiting
        std::vector<std::pair<Written, std::string>> told;   // outcomes for the main thread
        int owed = 0;                                        // writes on the queue, not yet done
        std::string lastError;
    };

    explicit Writes(fs::path f) : file(std::move(f)), state(std::make_shared<State>()) {}
    // No change is lost with the queue's thread.
    ~Writes() { finish(); }
    Writes(const Writes&) = delete;
    Writes& operator=(const Writes&) = delete;

    const fs::path file;
    const std::shared_ptr<State> state;
    QueuePtr queue;  // made with the first change, under the state's lock

    // The one set of this file in this process.
    static std::shared_ptr<Writes> of(const fs::path& file) {
        // Never destroyed: stores held by statics may go after it would.
        static auto* mutex = new std::mutex;
        static auto* all = new std::map<fs::path, std::weak_ptr<Writes>>;
        std::lock_guard hold(*mutex);
        std::erase_if(*all, [](const auto& entry) { return entry.second.expired(); });
        auto& slot = (*all)[file.lexically_normal()];
        auto writes = slot.lock();
        if (!writes) {
            writes = std::make_shared<Writes>(file);
            slot = writes;
        }
        return writes;
    }

    void hand(std::vector<Change> changes, Written written) {
        // Without an application object (a tool, the process's last
        // moments) no queue runs: the change is written here, at once.
        const bool queues = QCoreApplication::instance() != nullptr;
        QueuePtr postTo;
        {
            std::lock_guard hold(state->lock);
            // A write already on the queue takes every change waiting when it
            // runs; only changes with none on its way need one.
            const bool queued = !state->waiting.empty();
            for (auto& change : changes) state->waiting[change.key] = std::move(change.value);
            if (written) state->toTell.push_back(std::move(written));
            if (!queued && queues) {
                if (!queue) queue = DispatchQueue::create("parlane.defaults");
                postTo = queue;
                ++state->owed;
            }
        }
        if (postTo) {
            postTo->async([state = state, file = file] {
                writeWaiting(state, file);
                std::lock_guard hold(state->lock);
                --state->owed;
            });
        } else if (!queues) {
            writeWaiting(state, file);
            tell(*state);
        }
    }

    // On the queue: the newest change of every key waiting, in one write.
    // Nothing waiting (an earlier write took it all): nothing to write.
    static void writeWaiting(const std::shared_ptr<State>& state, const fs::path& file) {
        std::map<std::string, std::optional<json>> changes;
        std::vector<Written> toTell;
        {
            std::lock_guard hold(state->lock);
            changes.swap(state->waiting);
            toTell.swap(state->toTell);
        }
        if (changes.empty()) return;
        std::string failure;
        {
            FileLock fl(file);
            auto current = readFile(file);
            if (current.damagedInPlace) {
                // A damaged file that could not be moved aside is left as it is.
                failure = current.error;
            } else {
                for (auto& [key, value] : changes) {
                    if (value) current.object[key] = std::move(*value);
                    else current.object.erase(key);
                }
                failure = writeFileAtomically(file, current.object.dump(2) + "\n");
            }
        }
        {
            std::lock_guard hold(state->lock);
            if (!failure.empty()) state->lastError = failure;
            for (auto& tell : toTell) state->told.emplace_back(std::move(tell), failure);
        }
        // Without an application there is no main loop to tell them: flush()
        // does.
        if (!toTell.empty() && QCoreApplication::instance()) {
            DispatchQueue::main()->async([weak = std::weak_ptr<State>(state)] {
                if (auto s = weak.lock()) tell(*s);
            });
        }
    }

    // Main thread: the outcomes not yet told, in the order of the writes.
    static void tell(State& state) {
        std::vector<std::pair<Written, std::string>> told;
        {
            std::lock_guard hold(state.lock);
            told.swap(state.told);
        }
        for (const auto& [written, failure] : told) written(failure);
    }

    void flush() {
        finish();
        if (onMainThread()) tell(*state);
    }

    // Until every change handed so far is written or has failed.
    void finish() {
        QueuePtr owedOn;
        {
            std::lock_guard hold(state->lock);
            if (state->owed > 0) owedOn = queue;
        }
        if (!owedOn) return;
        // Every change waiting has its write on the queue already, ahead of
        // this. Once the application object is gone the queue's loop runs
        // nothing more: what still waits is written here.
        if (QCoreApplication::instance()) owedOn->sync([] {});
        else writeWaiting(state, file);
    }

    static bool onMainThread() {
        const auto* app = QCoreApplication::instance();
        return !app || app->thread() == QThread::currentThread();
    }
};

UserDefaults::UserDefaults(fs::path file)
    : file_(std::move(file)), writes_(Writes::of(file_)), cache_(std::make_unique<json>(json::object())) {
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    read();
}

UserDefaults::~UserDefaults() { flush(); }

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

void UserDefaults::read() {
    // What another store of this file handed is read back with the file.
    writes_->flush();
    FileRead found;
    {
        FileLock fl(file_);
        found = readFile(file_);
    }
    if (!found.error.empty()) {
        std::lock_guard hold(writes_->state->lock);
        writes_->state->lastError = found.error;
    }
    std::lock_guard lock(m_);
    *cache_ = std::move(found.object);
    damagedInPlace_ = found.damagedInPlace;
    if (found.movedAside) movedAside_ = found.movedAside;
}

void UserDefaults::hand(std::vector<Change> changes, Written written) {
    // Kept and handed under one lock: two threads changing one key leave the
    // store and the file with the same value.
    std::lock_guard lock(m_);
    for (const auto& change : changes) {
        if (change.value) (*cache_)[change.key] = *change.value;
        else cache_->erase(change.key);
    }
    writes_->hand(std::move(changes), std::move(written));
}

void UserDefaults::flush() { writes_->flush(); }

std::optional<json> UserDefaults::value(const std::string& key) const {
    std::lock_guard lock(m_);
    auto it = cache_->find(key);
    if (it == cache_->end()) return std::nullopt;
    return *it;
}

void UserDefaults::setValue(const std::string& key, const json& v, Written written) {
    hand({Change{key, v}}, std::move(written));
}

void UserDefaults::remove(const std::string& key, Written written) { hand({Change{key, std::nullopt}}, std::move(written)); }

std::optional<std::string> UserDefaults::bytes(const std::string& key) const {
    auto v = value(key);
    if (!v) return std::nullopt;
    if (v->is_object() && v->size() == 1 && v->contains(kBytesKey) && (*v)[kBytesKey].is_string()) {
        auto raw = QByteArray::fromBase64(QByteArray::fromStdString((*v)[kBytesKey].get<std::string>()));
        return raw.toStdString();
    }
    return v->dump();
}

void UserDefaults::setBytes(const std::string& key, const std::string& data, Written written) {
    setBytes({{key, data}}, std::move(written));
}

void UserDefaults::setBytes(const std::vector<std::pair<std::string, std::string>>& entries, Written written) {
    std::vector<Change> changes;
    for (const auto& [key, data] : entries) changes.push_back({key, bytesValue(data)});
    hand(std::move(changes), std::move(written));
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

void UserDefaults::reload() { read(); }

std::optional<fs::path> UserDefaults::movedAside() const {
    std::lock_guard lock(m_);
    return movedAside_;
}

bool UserDefaults::damagedInPlace() const {
    std::lock_guard lock(m_);
    return damagedInPlace_;
}

std::string UserDefaults::lastError() const {
    std::lock_guard hold(writes_->state->lock);
    return writes_->state->lastError;
}

} // namespace platform
