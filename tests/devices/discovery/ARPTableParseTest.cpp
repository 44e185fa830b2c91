// Reading the neighbour table's text: the ARP tool's "-an" lines as macOS
// and Linux print them, and the kernel's own table. Only an entry with a
// usable MAC is kept, since a device is followed by its MAC; one bad line
// never spoils the others.
#include "devices/discovery/ARPTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each case compares the whole table, so an entry that should have been dropped fails the test
// just as a missing one does.
TEST(ARPToolText, EntriesWithAnAddressAndAMacAreKept) {
    // `why` names the case in a failure's message, through the trace set in the loop below.
    struct Case {
        const char* why;
        std::string text;
        ARPTable::Table table;
    };
    const std::vector<Case> cases = {
        {"the tool's line with short groups",
         "? (192.168.1.20) at 0:1b:21:a:3:4c on en0 ifscope [ethernet]\n",
         {{"192.168.1.20", "00:1b:21:0a:03:4c"}}},
        {"an unanswered entry in parentheses", "? (192.168.1.21) at (incomplete) on en0 ifscope [ethernet]\n", {}},
        {"Linux lines: permanent, incomplete, named",
         "? (10.0.0.7) at 00:1B:21:0A:03:4D [ether] PERM on eth0\n"
         "? (10.0.0.8) at <incomplete> on eth0\n"
         "router.lan (10.0.0.1) at 00:11:22:33:44:55 [ether] on eth0\n",
         {{"10.0.0.7", "00:1b:21:0a:03:4d"}, {"10.0.0.1", "00:11:22:33:44:55"}}},
        {"three dotted pieces, a piece above 255, a word",
         "? (192.168.1) at 00:1b:21:0a:03:4c on en0\n"
         "? (192.168.1.256) at 00:1b:21:0a:03:4c on en0\n"
         "? (host.lan) at 00:1b:21:0a:03:4c on en0\n"
         "? (1.2.3.4.5) at 00:1b:21:0a:03:4c on en0\n",
         {}},
        {"the later line for one address wins",
         "? (10.0.0.9) at 00:00:00:00:00:01 on en0\n? (10.0.0.9) at 00:00:00:00:00:02 on en0\n",
         {{"10.0.0.9", "00:00:00:00:00:02"}}},
        {"a broadcast entry is an entry",
         "? (192.168.1.255) at ff:ff:ff:ff:ff:ff on en0 ifscope [ethernet]\n",
         {{"192.168.1.255", "ff:ff:ff:ff:ff:ff"}}},
        {"no parenthesis, no closing one, no ' at ', nothing after it",
         "10.0.0.2 at 00:1b:21:0a:03:4c\n? (10.0.0.3 at 00:1b:21:0a:03:4c\n? (10.0.0.4) 00:1b:21:0a:03:4c\n"
         "? (10.0.0.5) at \n? (10.0.0.6) at\n",
         {}},
        {"blank lines, tabs, a line without an end",
         "\n\n? (10.0.0.2) at\t00:1b:21:0a:03:4c\ton eth0\n\n? (10.0.0.3) at 00:1b:21:0a:03:4d",
         {{"10.0.0.3", "00:1b:21:0a:03:4d"}}},
        {"a bad line between good ones",
         "? (10.0.0.2) at 00:1b:21:0a:03:4c on eth0\n? (10.0.0.3) at 00:1b:21:0a:03 on eth0\n"
         "? (10.0.0.4) at 00:1b:21:0a:03:4e on eth0\n",
         {{"10.0.0.2", "00:1b:21:0a:03:4c"}, {"10.0.0.4", "00:1b:21:0a:03:4e"}}},
        {"empty output", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ARPTable::parse(c.text), c.table);
    }
}

// The flags decide here, not the MAC alone: an entry counts when bit 0x2, the kernel's complete
// mark, is set. So 0x2 and 0x6 (0x4 + 0x2) are kept, while 0x0 and 0x8 are dropped, the latter in
// spite of a well-formed MAC.
TEST(ARPKernelText, CompleteEntriesOnlyWithTheirMacNormalised) {
    // The kernel's table begins with this line, so it is put before the lines of every case and
    // must never turn into an entry itself.
    const std::string heading = "IP address       HW type     Flags       HW address            Mask     Device\n";
    struct Case {
        const char* why;
        std::string lines;
        ARPTable::Table table;
    };
    const std::vector<Case> cases = {
        {"permanent, reachable and incomplete entries",
         "10.64.0.4        0x1         0x0         00:00:00:00:00:00     *        dn0\n"
         "10.64.0.3        0x1         0x2         00:1b:21:0a:03:4d     *        dn0\n"
         "10.64.0.2        0x1         0x6         00:1B:21:0A:03:4C     *        dn0\n",
         {{"10.64.0.3", "00:1b:21:0a:03:4d"}, {"10.64.0.2", "00:1b:21:0a:03:4c"}}},
        {"a published entry without the complete mark",
         "10.64.0.5        0x1         0x8         00:1b:21:0a:03:4e     *        dn0\n",
         {}},
        {"flags that are no hexadecimal number, a short line, a bad address or MAC",
         "10.64.0.6        0x1         2           00:1b:21:0a:03:4e     *        dn0\n"
         "10.64.0.7        0x1         0xg         00:1b:21:0a:03:4e     *        dn0\n"
         "10.64.0.8        0x1         0x2\n"
         "10.64.0.300      0x1         0x2         00:1b:21:0a:03:4e     *        dn0\n"
         "10.64.0.9        0x1         0x2         00:1b:21:0a:03        *        dn0\n",
         {}},
        {"a good line after bad ones, in tabs",
         "garbage\n\n10.64.0.10\t0x1\t0x2\t00:1b:21:0a:03:4f\t*\tdn0\n",
         {{"10.64.0.10", "00:1b:21:0a:03:4f"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ARPTable::parseKernel(heading + c.lines), c.table);
    }
    // A table without neighbours is the heading alone, and a failed read may leave no text at all;
    // both give an empty table.
    EXPECT_TRUE(ARPTable::parseKernel(heading).empty());
    EXPECT_TRUE(ARPTable::parseKernel("").empty());
}
