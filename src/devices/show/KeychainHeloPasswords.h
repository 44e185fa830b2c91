#pragma once
// HELO passwords in this computer's keyring, one item per HELO alias:
// "service" the program's application id and ".helo", "account" the alias
// exactly as the show writes it, labelled "Parlane: HELO <alias>", the
// password's UTF-8 bytes as its secret. Each call goes to the keyring on the
// caller's thread and may wait there (an unlock prompt): the HELO clients
// call it on their own queues. Nothing is cached.
#include "devices/show/HeloPasswords.h"
#include "platform/Keyring.h"

class KeychainHeloPasswords : public HeloPasswordStore {
public:
    // Touches nothing in the keyring.
    explicit KeychainHeloPasswords(std::string service);

    // The keyring's item service of every item this store touches.
    const std::string service;

    // Reads as none when the keyring cannot be read, or the item's bytes are
    // not UTF-8.
    std::optional<std::string> password(const std::string& alias) const override;
    // Saving replaces the item in place: should the keyring refuse, the
    // password saved before stays. Forgetting removes it.
    std::optional<std::string> set(const std::optional<std::string>& password, const std::string& alias) override;
    std::string keptWhere() const override { return "in this computer's keyring"; }
    bool lasts() const override { return true; }

    // The keyring's own sentence for a failure; "keyring error " and its
    // number when it gave none.
    static std::string words(const platform::KeyringFault& fault);
};
