#pragma once
// A device in a network namespace of its own, joined to the namespace the
// test runs in by a veth pair: the test's end is 10.39.<net>.1, the
// device's 10.39.<net>.2. Cut off (its end down), the device's packets are
// simply lost: a permanent neighbour entry means no failed lookup tells the
// client anything.
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <string>

namespace testsupport {

struct VethBoxLink {
    NetnsThread ns;
    std::string far, address;

    // `near`/`farPrefix` name the pair's ends (with `net` after them) and
    // `macGroup` the device end's MAC, so cases of two tests never share one.
    // Empty when made; else the step that failed.
    std::string make(const std::string& nearPrefix, const std::string& farPrefix, int macGroup, int net) {
        const std::string n = std::to_string(net);
        far = farPrefix + n;
        const std::string near = nearPrefix + n;
        address = "10.39." + n + ".2";
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:39:%02x:%02x:00:02", macGroup, net);
        const std::string farMAC = mac;
        for (const std::string& step : {"ip link add " + near + " type veth peer name " + far + " address " + farMAC +
                                            " netns " + std::to_string(ns.tid()),
                                        "ip addr add 10.39." + n + ".1/24 dev " + near, "ip link set " + near + " up"})
            if (auto failed = shell(step); !failed.empty()) return failed;
        for (const std::string& step : {"ip addr add " + address + "/24 dev " + far, "ip link set " + far + " up"})
            if (!ns.sh(step)) return step;
        return shell("ip neigh replace " + address + " lladdr " + farMAC + " dev " + near + " nud permanent");
    }
    bool down() { return ns.sh("ip link set " + far + " down"); }
    bool up() { return ns.sh("ip link set " + far + " up"); }
};

}  // namespace testsupport
