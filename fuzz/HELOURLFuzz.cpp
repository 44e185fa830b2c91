// Any host text made into a HELO URL: a URL is only made from letters,
// digits and the few marks of an address and port, and always starts as
// plain HTTP.
#include "devices/show/HELOAnswer.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view host(reinterpret_cast<const char*>(data), size);
    const auto url = HELO::url(host, HELO::getPath(HELO::recordStateParam));
    if (!url) return 0;
    check(url->starts_with("http://"));
    check(url->ends_with("/config?action=get&paramid=eParamID_ReplicatorRecordState"));
    for (char c : host) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-' || c == ':' || c == '[' || c == ']' || c == ' ' || c == '\t';
        check(allowed);
    }
    return 0;
}
