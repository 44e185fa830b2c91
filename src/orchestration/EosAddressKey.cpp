#include "orchestration/EosAddressKey.h"

#include "devices/show/EosCue.h"
#include "model/MACFollowing.h"

#include <algorithm>

namespace EosAddressKey {

namespace {

bool eosKeyAllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string of(std::string_view host) {
    std::string key = ipOnly(host);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    key += ':';
    const auto colon = host.rfind(':');
    if (colon == std::string_view::npos) return key + std::to_string(EosCue::defaultPort);
    std::string_view port = host.substr(colon + 1);
    if (eosKeyAllDigits(port)) {
        // The number without its leading zeros: compared as text, so a port
        // too long for any integer still keys without overflow.
        const auto first = port.find_first_not_of('0');
        port = first == std::string_view::npos ? std::string_view("0") : port.substr(first);
    }
    return key.append(port);
}

}  // namespace EosAddressKey
