#pragma once
// The version this program reports: the release number of the project and
// the build number given when the build was configured.
#include <string>

namespace BuildInfo {

// "0.1.0"; "?" when the build did not say.
std::string shortVersion();
// The build number; "?" when the build did not say.
std::string buildNumber();

} // namespace BuildInfo
