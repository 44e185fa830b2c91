#pragma once
// A HELO password store in this process's memory, standing for the
// computer's: it keeps what it is given, and refuses every save while told
// to (`refusal`), or only the saves under the aliases in `refused`. Locked,
// as the HELO clients read it from their own threads.
#include "devices/show/HeloPasswords.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace testsupport {

class TestPasswords : public HeloPasswordStore {
public:
    std::map<std::string, std::string> kept;
    std::optional<std::string> refusal;
    std::set<std::string> refused;  // a save (not a forget) under these fails
    std::string where = "in this test's memory";
    bool lasting = true;  // as a keyring's passwords, still there after a quit

    std::optional<std::string> password(const std::string& alias) const override {
        const std::lock_guard hold(lock_);
        const auto it = kept.find(alias);
        if (it == kept.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> set(const std::optional<std::string>& password, const std::string& alias) override {
        const std::lock_guard hold(lock_);
        if (refusal) return refusal;
        if (!password || password->empty()) {
            kept.erase(alias);
            return std::nullopt;
        }
        if (refused.contains(alias)) return "the keyring is locked";
        kept[alias] = *password;
        return std::nullopt;
    }
    std::string keptWhere() const override { return where; }
    bool lasts() const override { return lasting; }

private:
    mutable std::mutex lock_;
};

}  // namespace testsupport
