#pragma once
// This computer's keyring: the Secret Service of the user's session bus
// (GNOME Keyring, KWallet, KeePassXC ...), reached through libsecret. An item
// is a password kept under two attributes, "service" and "account", which
// other tools (secret-tool, Seahorse) show and search by. Every call goes to
// the keyring at once, on the caller's thread, and waits for its answer; the
// keyring may ask the user to unlock it meanwhile (its own prompt, never a
// window of ours), so call it from a queue that may wait, not in a tight
// loop. Only the connection is kept, never a secret.
#include <optional>
#include <string>

namespace platform {

// The program's fixed application id, as the desktop knows it (main() names
// its desktop file so); the keyring's items are named after it.
inline constexpr const char* applicationId = "org.parlane.Parlane";

// A failure as the keyring or libsecret told it.
struct KeyringFault {
    std::string message;  // its own sentence; may be empty
    std::string domain;   // the error's domain ("g-dbus-error-quark" ...)
    int code = 0;
    bool operator==(const KeyringFault&) const = default;
};

struct KeyringItem {
    std::string service;
    std::string account;
};

struct KeyringRead {
    // The bytes kept, exactly; none when there is no such item or it could
    // not be read.
    std::optional<std::string> secret;
    // Why it could not be read; none when it was read or is not there.
    std::optional<KeyringFault> fault;
};

namespace keyring {

// None when a Secret Service answers on the session bus; else why not (no
// session bus, or nothing on it that keeps secrets).
std::optional<KeyringFault> unavailable();

KeyringRead read(const KeyringItem& item);
// Keeps the secret under the item's attributes with this label, in the
// user's default collection. An item already there is replaced in place:
// should the keyring refuse, the old one stays as it was. None when kept.
std::optional<KeyringFault> write(const KeyringItem& item, const std::string& label, const std::string& secret);
// Removes the item. None once no such item is left (also when there was
// none); a fault when one is still there afterwards, as a locked collection
// leaves it.
std::optional<KeyringFault> erase(const KeyringItem& item);

}  // namespace keyring
}  // namespace platform
