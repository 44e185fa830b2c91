#pragma once
// Hands a file, folder or web address to the desktop's own program for it
// (xdg-open, started without a shell, the address its only argument), as the
// manual, the help's links, the log folder and the support report are opened.
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QUrl;

namespace platform {

// Starts the desktop's opener for `url`. None once it was handed over and
// accepted; else the reason it could not be opened, for the operator.
std::optional<std::string> openExternally(const QUrl& url);

// The same, and when the opener, once started, ends in failure (no program
// for that kind of file, a file that is not there), `failedLater` is called
// on this thread with the reason. Call from a thread with an event loop.
using OpenFailed = std::function<void(const std::string& reason)>;
std::optional<std::string> openExternally(const QUrl& url, OpenFailed failedLater);

// The reason for an opener that ended with `exitCode`, given the last line
// it wrote to its error output (may be empty): that line when there is one,
// else what xdg-open's status means.
std::string openerFailure(int exitCode, const std::string& lastErrorLine);

// Where xdg-open is looked for: the folders of PATH, unless folders of
// their own were named here (a test's fake opener, or none at all). Naming
// them leaves the environment alone: changing PATH while another thread
// reads the environment can crash that thread. Main thread only.
void setOpenerSearchFolders(std::optional<QStringList> folders);

}  // namespace platform
