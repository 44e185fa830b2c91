// The desktop opener: xdg-open, found on PATH and started directly (no
// shell), with the address as its one argument. An address without a scheme
// is refused before anything starts: every address the program opens has
// one, and a bare text starting with "-" would reach xdg-open as an option.
//
// xdg-open may stay until the program it started ends (some desktops run the
// viewer in its place), so it is never waited for: its end, when it fails, is
// reported later through the caller's callback. An opener still running when
// this program quits is left to run, not killed with it.
#include "platform/Opener.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <set>

namespace platform {

namespace {

// The openers started and not yet ended. Held from a static pointer, so one
// that outlives the program is neither killed by a destructor at exit nor
// taken for a leak.
std::set<QProcess*>& runningOpeners() {
    static auto* running = new std::set<QProcess*>;
    return *running;
}

// Where xdg-open is looked for; none: PATH's folders.
std::optional<QStringList>& searchFolders() {
    static std::optional<QStringList> folders;
    return folders;
}

// The most of an opener's error output kept: only its last line is said.
constexpr qsizetype kOpenerErrorBytes = 4096;

std::string openerLastLine(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const QByteArray line = it->trimmed();
        if (!line.isEmpty()) return QString::fromUtf8(line.left(300)).toStdString();
    }
    return {};
}

}  // namespace

std::string openerFailure(int exitCode, const std::string& lastErrorLine) {
    if (!lastErrorLine.empty()) return lastErrorLine;
    // xdg-open's own statuses.
    switch (exitCode) {
        case 1:
            return "xdg-open did not accept the address";
        case 2:
            return "the file does not exist";
        case 3:
            return "no program on this computer opens it";
        case 4:
            return "the desktop could not open it";
        default:
            return "xdg-open ended with status " + std::to_string(exitCode);
    }
}

void setOpenerSearchFolders(std::optional<QStringList> folders) { searchFolders() = std::move(folders); }

std::optional<std::string> openExternally(const QUrl& url) { return openExternally(url, nullptr); }

std::optional<std::string> openExternally(const QUrl& url, OpenFailed failedLater) {
    if (!url.isValid() || url.scheme().isEmpty()) return std::string("not an address that can be opened");
    const QString program = searchFolders()
                                ? QStandardPaths::findExecutable(QStringLiteral("xdg-open"), *searchFolders())
                                : QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) return std::string("xdg-open is not installed (xdg-utils)");

    auto* opener = new QProcess;
    opener->setProgram(program);
    opener->setArguments({url.toString(QUrl::FullyEncoded)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->start(QIODevice::ReadOnly);
    if (!opener->waitForStarted()) {
        std::string why = opener->errorString().toStdString();
        delete opener;
        return "xdg-open could not be started: " + why;
    }
    runningOpeners().insert(opener);
    auto errors = std::make_shared<QByteArray>();
    QObject::connect(opener, &QProcess::readyReadStandardError, opener, [opener, errors] {
        errors->append(opener->readAllStandardError());
        if (errors->size() > kOpenerErrorBytes) errors->remove(0, errors->size() - kOpenerErrorBytes);
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, errors, failed = std::move(failedLater)](int code, QProcess::ExitStatus status) {
                         runningOpeners().erase(opener);
                         opener->deleteLater();
                         errors->append(opener->readAllStandardError());
                         if (!failed) return;
                         if (status == QProcess::CrashExit) failed("xdg-open ended abnormally");
                         else if (code != 0) failed(openerFailure(code, openerLastLine(*errors)));
                     });
    return std::nullopt;
}

}  // namespace platform
