// The Help menu's two answers, the quick reference window and the manual,
// and the one way the program hands a file, folder or web address to the
// desktop: whatever cannot be opened is said in a FAULT row.
#include "shell/AppDelegate.h"

#include "platform/Opener.h"
#include "shell/HelpOpening.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

namespace fs = std::filesystem;

void AppDelegate::showHelp() {
    if (!helpWindow) {
        helpWindow = std::make_unique<HelpWindow>([this, alive = lifetime()](const QUrl& url) {
            if (!alive.expired()) openOnDesktop(url);
        });
    }
    helpWindow->bringForward();
}

void AppDelegate::closeHelpWindow() {
    if (!helpWindow) return;
    helpWindow->close();
    // Gone, not kept: the next Quick Reference builds it in the new colours.
    helpWindow.reset();
}

std::optional<fs::path> AppDelegate::manualFile() const {
    const fs::path folder =
        programFolder ? *programFolder : fs::path(QCoreApplication::applicationDirPath().toStdString());
    std::vector<fs::path> data;
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        data.emplace_back(d.toStdString());
    return HelpOpening::findManual(folder, data);
}

void AppDelegate::openManual() {
    const auto manual = manualFile();
    if (!manual) {
        addRow("\u2014", "FAULT", HelpOpening::manualMissing);
        return;
    }
    openOnDesktop(QUrl::fromLocalFile(QString::fromStdString(manual->string())));
}

void AppDelegate::openOnDesktop(const QUrl& url) {
    auto failed = [this, alive = lifetime(), url](const std::string& reason) {
        if (!alive.expired()) addRow("\u2014", "FAULT", HelpOpening::couldNotOpen(url, reason));
    };
    if (auto refused = platform::openExternally(url, failed)) failed(*refused);
}

void AppDelegate::openFolderOrFile(const fs::path& path) {
    const bool desktop = desktopOpensFolders.value_or(QGuiApplication::platformName() != QLatin1String("offscreen"));
    if (!desktop) return;
    openOnDesktop(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}
