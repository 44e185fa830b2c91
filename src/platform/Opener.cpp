// ---- help: placeholder until the desktop opener is built; the helper
// building the help window replaces this file.
#include "platform/Opener.h"

namespace platform {

std::optional<std::string> openExternally(const QUrl&) { return std::string("no desktop opener yet"); }

}  // namespace platform
