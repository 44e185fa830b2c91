/*
 * Swaps the address in a host text while keeping its port, and tests whether that address is
 * dotted IPv4.
 */
#include "model/MACFollowing.h"

#include <vector>

std::string moved(std::string_view host, std::string_view newAddress) {
    std::string out(newAddress);
    if (host.find(':') == std::string_view::npos) return out;

    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t colon = host.find(':', start);
        std::size_t end = colon == std::string_view::npos ? host.size() : colon;
        if (end > start) pieces.push_back(host.substr(start, end - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    out += ':';
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (i > 1) out += ':';
        out += pieces[i];
    }
    return out;
}

bool addressIsIPv4(std::string_view host) {
    // Owns the text that rest and piece view, so it must outlive the loop.
    std::string address = ipOnly(host);
    std::string_view rest = address;
    int pieces = 0;
    while (true) {
        std::size_t dot = rest.find('.');
        std::string_view piece = rest.substr(0, dot);
        if (piece.empty()) return false;
        int value = 0;
        for (char c : piece) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
            // Checked after each digit, so value never exceeds 2559 and a long run of digits can't
            // overflow int.
            if (value > 255) return false;
        }
        ++pieces;
        if (dot == std::string_view::npos) break;
        rest = rest.substr(dot + 1);
    }
    return pieces == 4;
}
