#include "net/NetInterface.h"

#include <gtest/gtest.h>

TEST(NetInterface, DirectedBroadcast) {
    struct Case { const char* ip; const char* mask; const char* want; };
    const Case cases[] = {
        {"10.1.2.3", "255.255.0.0", "10.1.255.255"},
        {"192.168.1.20", "255.255.255.0", "192.168.1.255"},
        {"192.168.1.20", "255.255.255.255", "192.168.1.20"},
        {"172.16.5.4", "255.255.240.0", "172.16.15.255"},
        {"10.0.0.1", "0.0.0.0", "255.255.255.255"},
        {"10..1.2.3", "255.255.0.0", "10.1.255.255"},  // an empty piece is dropped
        {"10.1.2.3", "", "255.255.255.255"},
        {"10.0.0.x", "255.255.255.0", "255.255.255.255"},
        {"10.0.0.300", "255.255.255.0", "255.255.255.255"},
        {"10.0.0.1.5", "255.255.255.0", "255.255.255.255"},
        {"10.0.0.-1", "255.255.255.0", "255.255.255.255"},
        {"", "", "255.255.255.255"},
    };
    for (const auto& c : cases)
        EXPECT_EQ((NetInterface{"en0", "en0", c.ip, c.mask}.broadcast()), c.want) << c.ip << " / " << c.mask;
}

TEST(NetInterface, EqualOnlyWhenEveryFieldIs) {
    const NetInterface a{"eth0", "Dante", "10.0.0.2", "255.255.255.0"};
    EXPECT_EQ(a, (NetInterface{"eth0", "Dante", "10.0.0.2", "255.255.255.0"}));
    EXPECT_NE(a, (NetInterface{"eth0", "eth0", "10.0.0.2", "255.255.255.0"}));
    EXPECT_NE(a, (NetInterface{"eth0", "Dante", "10.0.0.2", ""}));
}
