/*
 * Picks the one password store the process uses and passes its notice on to whoever listens. A
 * store put in by setStore() wins over the process's own, which is made by the first store() call
 * that finds none put in. The notice and its listener may arrive in either order: store() and
 * sayNotices() both try the handover after adding their half, and it does nothing until both are
 * there. One mutex guards this shared state, and it is released before the listener is called.
 */
#include "devices/show/HeloPasswords.h"

#include "devices/show/KeychainHeloPasswords.h"
#include "devices/show/MemoryHeloPasswords.h"
#include "platform/Keyring.h"

#include <mutex>
#include <utility>

namespace {

struct HeloStoreSlot {
    std::mutex lock;
    std::shared_ptr<HeloPasswordStore> replaced;  // a test's, in force while set
    std::shared_ptr<HeloPasswordStore> own;       // the process's, once made
    std::optional<std::string> unsaid;            // the notice nobody has heard yet
    std::function<void(const std::string&)> say;
};

HeloStoreSlot& heloStoreSlot() {
    static HeloStoreSlot slot;
    return slot;
}

// Gives the notice waiting to be said to the one who says it, at most once.
void heloSayWaiting() {
    auto& slot = heloStoreSlot();
    std::function<void(const std::string&)> say;
    std::optional<std::string> text;
    {
        const std::lock_guard hold(slot.lock);
        if (!slot.say || !slot.unsaid) return;
        say = slot.say;
        // Taken out under the lock, so two threads here at once cannot both say it.
        text = std::exchange(slot.unsaid, std::nullopt);
    }
    say(*text);
}

}  // namespace

namespace HeloPasswords {

Choice choose() {
    const auto missing = platform::keyring::unavailable();
    if (!missing) return {std::make_shared<KeychainHeloPasswords>(std::string(platform::applicationId) + ".helo"), {}};
    return {std::make_shared<MemoryHeloPasswords>(),
            "no keyring answers on this computer (" + KeychainHeloPasswords::words(*missing) +
                ") — HELO passwords are kept in memory until Parlane quits, and must be typed again after a restart"};
}

std::shared_ptr<HeloPasswordStore> store() {
    auto& slot = heloStoreSlot();
    {
        const std::lock_guard hold(slot.lock);
        if (slot.replaced) return slot.replaced;
    }
    static std::once_flag made;
    // Threads arriving together wait here for the one that asks the bus.
    std::call_once(made, [&slot] {
        // Done before the lock is taken, so setStore() and sayNotices() need not wait while the
        // keyring is asked.
        auto choice = choose();
        const std::lock_guard hold(slot.lock);
        slot.own = std::move(choice.store);
        slot.unsaid = std::move(choice.notice);
    });
    heloSayWaiting();
    const std::lock_guard hold(slot.lock);
    // Looked up again, since setStore() may have run while the lock was free.
    return slot.replaced ? slot.replaced : slot.own;
}

std::shared_ptr<HeloPasswordStore> setStore(std::shared_ptr<HeloPasswordStore> next) {
    auto& slot = heloStoreSlot();
    const std::lock_guard hold(slot.lock);
    std::swap(slot.replaced, next);
    return next;
}

void sayNotices(std::function<void(const std::string&)> say) {
    {
        auto& slot = heloStoreSlot();
        const std::lock_guard hold(slot.lock);
        slot.say = std::move(say);
    }
    heloSayWaiting();
}

std::optional<std::string> move(const std::string& from, const std::string& to) {
    if (from == to) return std::nullopt;
    const auto kept = store();
    const auto saved = kept->password(from);
    if (!saved || saved->empty()) return std::nullopt;
    // An entry already under the new alias is overwritten. If the forgetting then fails, its
    // sentence is returned though both aliases hold the password.
    if (auto fault = kept->set(saved, to)) return fault;
    return kept->set(std::nullopt, from);
}

}  // namespace HeloPasswords
