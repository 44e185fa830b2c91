/*
 * Turns a host text into one comparable key by splitting it, lowering its letters and always
 * writing a port, so "Desk" and "desk:3037" give the same text.
 */
#include "orchestration/EosAddressKey.h"

#include "devices/show/EosCue.h"
#include "model/HostText.h"

#include <algorithm>

namespace EosAddressKey {

std::string of(std::string_view host) {
    const HostText parts = HostText::split(host);
    std::string key = parts.host;
    // Only A to Z are changed, so the key does not depend on the locale and other bytes stay as
    // they are.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return key + ':' + std::to_string(parts.port.value_or(EosCue::defaultPort));
}

}  // namespace EosAddressKey
