#pragma once
// Starting the program when the user logs in: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/parlane.desktop. No entry means not registered;
// an entry whose program exists means enabled; an entry whose program is gone
// means the system cannot find this copy.
#include <filesystem>
#include <string>

namespace platform {

class LoginItem {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    // The entry for the program at `executable` (normally this process's own).
    explicit LoginItem(std::filesystem::path executable = currentExecutable());

    static std::filesystem::path entryPath();
    static std::filesystem::path currentExecutable();

    Status status() const;
    // Empty on success, else the reason.
    std::string registerItem();
    std::string unregisterItem();

private:
    std::filesystem::path executable_;
};

// The Exec line of a desktop entry: the path quoted so that blanks, quotes,
// backslashes, "$" and "`" in it stay part of the path.
std::string desktopExecQuote(const std::string& path);

} // namespace platform
