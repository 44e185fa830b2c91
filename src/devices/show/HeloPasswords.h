#pragma once
// The HELO passwords of this computer, kept apart from the show so that a
// show moved to another computer carries none. One store for the whole
// process, keyed by the HELO's alias: the settings window writes it, the
// HELO clients read it when they sign in, each on its own queue. Any thread.
// Items are keyed by alias alone, so two shows on one computer that name a
// HELO alike share its password.
#include <functional>
#include <memory>
#include <optional>
#include <string>

class HeloPasswordStore {
public:
    virtual ~HeloPasswordStore() = default;
    // The password saved under the alias; none when there is none or it
    // cannot be read.
    virtual std::optional<std::string> password(const std::string& alias) const = 0;
    // Saves the password under the alias, or forgets it when none or empty
    // (forgetting one that is not there succeeds). None when done, else a
    // sentence saying why not.
    virtual std::optional<std::string> set(const std::optional<std::string>& password, const std::string& alias) = 0;
    // Where the passwords are kept, as the settings window says it after
    // "kept" ("in this computer's keyring").
    virtual std::string keptWhere() const = 0;
    // Whether what it keeps is still there after Parlane quits: only then is
    // a password called saved.
    virtual bool lasts() const = 0;
};

namespace HeloPasswords {

// The process's store, held by the caller while it uses it. Made on first
// use, once however many threads ask at once: this computer's keyring when
// a Secret Service answers, else one in memory, which is said once (see
// sayNotices).
std::shared_ptr<HeloPasswordStore> store();
// Puts a store in place of the process's own (tests); the one it replaces is
// given back, null when the process's own was in force. Null puts the
// process's own back.
std::shared_ptr<HeloPasswordStore> setStore(std::shared_ptr<HeloPasswordStore> next);
// Moves the password saved under a HELO's old alias to its new one. None
// when done, or when there was nothing to do (the same name, or nothing saved
// under the old one); else the first failure's sentence. The old entry is
// forgotten only once the new one is saved.
std::optional<std::string> move(const std::string& from, const std::string& to);

// What the process's store has to tell the operator (no keyring answers, so
// passwords live only until quit) goes to `say`, once per process: at once
// when the store was already made, else when it is. `say` may be called on
// any thread, and never under a lock of the store's.
void sayNotices(std::function<void(const std::string&)> say);

// The store for this computer as it is now, and the sentence that goes with
// it (none with the keyring). What store() makes, once.
struct Choice {
    std::shared_ptr<HeloPasswordStore> store;
    std::optional<std::string> notice;
};
Choice choose();

}  // namespace HeloPasswords
