#include "devices/show/KeychainHeloPasswords.h"

#include <QStringDecoder>

namespace {

bool keychainIsUtf8(const std::string& bytes) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs when its result is taken.
    const QString text = decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decode.hasError();
}

}  // namespace

KeychainHeloPasswords::KeychainHeloPasswords(std::string service) : service(std::move(service)) {}

std::optional<std::string> KeychainHeloPasswords::password(const std::string& alias) const {
    // A keyring that cannot be read reads as no password; the sign-in that
    // needed one says what it met.
    auto read = platform::keyring::read({service, alias});
    if (!read.secret || !keychainIsUtf8(*read.secret)) return std::nullopt;
    return read.secret;
}

std::optional<std::string> KeychainHeloPasswords::set(const std::optional<std::string>& password,
                                                      const std::string& alias) {
    const platform::KeyringItem item{service, alias};
    // Never removed before a save: a save the keyring refuses would leave the
    // HELO with no password at all.
    const auto fault = password && !password->empty()
                           ? platform::keyring::write(item, "Parlane: HELO " + alias, *password)
                           : platform::keyring::erase(item);
    if (fault) return words(*fault);
    return std::nullopt;
}

std::string KeychainHeloPasswords::words(const platform::KeyringFault& fault) {
    if (!fault.message.empty()) return fault.message;
    return "keyring error " + std::to_string(fault.code);
}
