#pragma once
// HELO passwords held in this process's memory: the store where no keyring
// answers. Everything is gone when Parlane quits, and its texts say so.
#include "devices/show/HeloPasswords.h"

#include <map>
#include <mutex>

class MemoryHeloPasswords : public HeloPasswordStore {
public:
    MemoryHeloPasswords() = default;

    std::optional<std::string> password(const std::string& alias) const override;
    // Never fails.
    std::optional<std::string> set(const std::optional<std::string>& password, const std::string& alias) override;
    std::string keptWhere() const override { return "in memory until Parlane quits"; }
    bool lasts() const override { return false; }

private:
    // The settings window and the HELO clients' queues read and write at once.
    mutable std::mutex lock_;
    std::map<std::string, std::string> byAlias_;
};
