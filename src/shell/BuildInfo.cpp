/*
 * Supplies the version and build number as text from macros set at build time, with "?" standing
 * in for an empty value.
 */
#include "shell/BuildInfo.h"

#ifndef PARLANE_VERSION
#define PARLANE_VERSION ""
#endif
#ifndef PARLANE_BUILD
#define PARLANE_BUILD ""
#endif

namespace BuildInfo {

namespace {
std::string orUnknown(const char* value) {
    std::string v(value);
    return v.empty() ? "?" : v;
}
} // namespace

std::string shortVersion() { return orUnknown(PARLANE_VERSION); }
std::string buildNumber() { return orUnknown(PARLANE_BUILD); }

} // namespace BuildInfo
