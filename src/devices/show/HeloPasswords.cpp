#include "devices/show/HeloPasswords.h"

#include <mutex>

namespace {

// Until this computer's own store is built in, a password has nowhere safe to
// go: saying so is better than keeping it where the operator does not expect.
class NoHeloPasswords : public HeloPasswordStore {
public:
    std::optional<std::string> password(const std::string&) const override { return std::nullopt; }
    std::optional<std::string> set(const std::optional<std::string>& password, const std::string&) override {
        if (!password || password->empty()) return std::nullopt;  // nothing is kept, so nothing to forget
        return "no password store yet";
    }
    std::string keptWhere() const override { return {}; }
};

std::mutex& heloStoreLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<HeloPasswordStore>& heloStoreSlot() {
    static std::shared_ptr<HeloPasswordStore> slot = std::make_shared<NoHeloPasswords>();
    return slot;
}

}  // namespace

namespace HeloPasswords {

std::shared_ptr<HeloPasswordStore> store() {
    const std::lock_guard hold(heloStoreLock());
    return heloStoreSlot();
}

std::shared_ptr<HeloPasswordStore> setStore(std::shared_ptr<HeloPasswordStore> next) {
    if (!next) next = std::make_shared<NoHeloPasswords>();
    const std::lock_guard hold(heloStoreLock());
    std::swap(heloStoreSlot(), next);
    return next;
}

std::optional<std::string> move(const std::string& from, const std::string& to) {
    if (from == to) return std::nullopt;
    const auto kept = store();
    const auto saved = kept->password(from);
    if (!saved || saved->empty()) return std::nullopt;
    if (auto fault = kept->set(saved, to)) return fault;
    return kept->set(std::nullopt, from);
}

}  // namespace HeloPasswords
