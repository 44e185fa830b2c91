#pragma once
// One IPv4 network interface of this machine, as the rest of the program
// sees it: known everywhere by its kernel name (eth0, wlan0, lo); the
// display name is only for the operator.
#include <string>

struct NetInterface {
    std::string name;     // kernel interface name, the key everywhere
    std::string display;  // what the operator sees
    std::string ip;       // first IPv4 address, dotted decimal
    std::string netmask;  // its netmask, dotted decimal; empty when none

    // The directed broadcast address of ip/netmask; 255.255.255.255 when
    // either does not read as four numbers 0-255.
    std::string broadcast() const;

    bool operator==(const NetInterface&) const = default;
};
