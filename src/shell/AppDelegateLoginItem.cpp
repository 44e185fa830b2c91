// Launch at login: the machine's choice kept in line with the desktop's
// autostart entry. The launch only ever adds the entry; removing it is the
// operator's switch in Settings.
#include "shell/AppDelegate.h"

#include <QLabel>

using platform::LoginItem;

std::string AppDelegate::loginItemStatusText(LoginItem::Status status, bool launchAtLogin) {
    switch (status) {
    case LoginItem::Status::notRegistered:
        return launchAtLogin ? "· not registered — see the log" : "· off";
    case LoginItem::Status::enabled:
        return "· registered — Parlane will launch when you log in";
    case LoginItem::Status::requiresApproval:
        return "· WAITING FOR APPROVAL — allow Parlane in your desktop's startup applications settings, or it will "
               "not launch after a reboot";
    case LoginItem::Status::notFound:
        return "· the system cannot find this copy of Parlane — switch this off and on so that logging in starts "
               "this copy";
    }
    return "· unknown state";
}

std::string AppDelegate::loginItemStatusText() {
    return loginItemStatusText(LoginItem().status(), machine.launchAtLogin.value_or(false));
}

void AppDelegate::syncLoginItem(bool remove) {
    LoginItem item;
    auto status = item.status();
    bool registered = status == LoginItem::Status::enabled || status == LoginItem::Status::requiresApproval;
    std::string failure;
    std::string what;
    if (machine.launchAtLogin.value_or(false)) {
        if (!registered) {
            failure = item.registerItem();
            what = "enabled";
        }
    } else if (remove && registered) {
        failure = item.unregisterItem();
        what = "disabled";
    }
    if (!failure.empty()) addRow("—", "FAULT", "launch at login could not be " + what + ": " + failure);

    if (loginStatusLabel) {
        auto text = QString::fromStdString(loginItemStatusText());
        loginStatusLabel->setTextFormat(Qt::PlainText);
        loginStatusLabel->setText(text);
        loginStatusLabel->setToolTip(text);
    }
}

void AppDelegate::openLoginItemsSettings() {
    // Desktops list their startup programs from this folder; opening it is
    // the nearest thing to a settings page that every desktop has.
    auto folder = LoginItem::entryPath().parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    openFolderOrFile(folder);
}
