/*
 * Keeps passwords in a map by alias, with one mutex held through each read and write.
 */
#include "devices/show/MemoryHeloPasswords.h"

std::optional<std::string> MemoryHeloPasswords::password(const std::string& alias) const {
    const std::lock_guard hold(lock_);
    const auto it = byAlias_.find(alias);
    if (it == byAlias_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> MemoryHeloPasswords::set(const std::optional<std::string>& password,
                                                    const std::string& alias) {
    const std::lock_guard hold(lock_);
    // Empty counts as none, so the map never holds an empty password.
    if (password && !password->empty()) byAlias_[alias] = *password;
    else byAlias_.erase(alias);
    return std::nullopt;
}
