#pragma once
// The HELO passwords of this computer, kept apart from the show so that a
// show moved to another computer carries none. One store for the whole
// process, keyed by the HELO's alias: the settings window writes it, the
// HELO clients read it when they sign in. Any thread.
#include <memory>
#include <optional>
#include <string>

class HeloPasswordStore {
public:
    virtual ~HeloPasswordStore() = default;
    // The password saved under the alias; none when there is none.
    virtual std::optional<std::string> password(const std::string& alias) const = 0;
    // Saves the password under the alias, or forgets it when none or empty
    // (forgetting one that is not there succeeds). None when done, else a
    // sentence saying why not.
    virtual std::optional<std::string> set(const std::optional<std::string>& password, const std::string& alias) = 0;
    // Where the passwords are kept, as the settings window says it after
    // "kept" ("in this computer's keyring"); empty when this store keeps
    // none.
    virtual std::string keptWhere() const = 0;
};

namespace HeloPasswords {

// The process's store, held by the caller while it uses it. Until a real one
// is set it keeps nothing and refuses every save.
std::shared_ptr<HeloPasswordStore> store();
// Puts a store in place of the process's one (start-up, and tests); the one
// replaced is given back. Null puts back the store that keeps nothing.
std::shared_ptr<HeloPasswordStore> setStore(std::shared_ptr<HeloPasswordStore> next);
// Moves the password saved under a HELO's old alias to its new one. None
// when done, or when there was nothing to do (the same name, or nothing saved
// under the old one); else the first failure's sentence. The old entry is
// forgotten only once the new one is saved.
std::optional<std::string> move(const std::string& from, const std::string& to);

}  // namespace HeloPasswords
