#pragma once
// Shows a file selected in the desktop's file manager: through the
// org.freedesktop.FileManager1 interface (ShowItems) when a file manager owns
// that name on the session bus, else by handing the file's folder to the
// desktop opener.
//
// Nothing here waits on the bus: the main thread handles show input, and a
// file manager that is slow to answer must not hold it. The outcome comes
// later, on the calling thread's event loop.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct RevealFailure {
    std::string what;    // the path or address that could not be opened
    std::string reason;  // why, for the operator
};

// `done` is called once, on this thread: none when the file was shown (or
// its folder handed over), else what could not be opened and why.
void revealFile(const std::filesystem::path& file, std::function<void(std::optional<RevealFailure>)> done);

}  // namespace platform
