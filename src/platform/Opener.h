#pragma once
// Hands a file, folder or web address to the desktop's own program for it
// (xdg-open, started without a shell, the address its only argument), as the
// manual, the help's links, the log folder and the support report are opened.
#include <optional>
#include <string>

class QUrl;

namespace platform {

// Starts the desktop's opener for `url`. None once it was handed over and
// accepted; else the reason it could not be opened, for the operator.
std::optional<std::string> openExternally(const QUrl& url);

}  // namespace platform
