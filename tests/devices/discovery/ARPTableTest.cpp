// The one form a MAC address is kept and compared in. A MAC that slips
// through in another form never matches the ARP table, so the device it
// names is never followed.
#include "devices/discovery/ARPTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(MACNormalForm, EveryWayOfWritingAMacGivesOneText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"00:1b:21:0a:03:4c", "00:1b:21:0a:03:4c"},
        {"0:1B:21:A:3:4c", "00:1b:21:0a:03:4c"},
        {"00-1b-21-0a-03-4c", "00:1b:21:0a:03:4c"},
        {"E8-9F-80-1-F9-69", "e8:9f:80:01:f9:69"},
        {"0:0:0:0:0:0", "00:00:00:00:00:00"},
        {"FF:FF:FF:FF:FF:FF", "ff:ff:ff:ff:ff:ff"},
        // Separators mixed, doubled or at the ends separate nothing more.
        {"00:1b-21:0a-03:4c", "00:1b:21:0a:03:4c"},
        {"00::1b:21:0a:03:4c", "00:1b:21:0a:03:4c"},
        {":00:1b:21:0a:03:4c-", "00:1b:21:0a:03:4c"},
    };
    for (const auto& [text, normal] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ARPTable::normalise(text), normal);
        // What is stored reads back as itself.
        EXPECT_EQ(ARPTable::normalise(normal), normal);
    }
}

TEST(MACNormalForm, WhatIsNoMacGivesTheEmptyText) {
    const std::vector<std::string> cases = {
        "",
        "::::::",
        "001b210a034c",          // twelve digits, no separators
        "001b.210a.034c",        // dotted, three groups
        "00:1b:21:0a:03",        // five groups
        "00:1b:21:0a:03:4c:5d",  // seven groups
        "000:1b:21:0a:03:4c",    // a group of three digits
        "00:1b:21:0a:03:4g",     // not hexadecimal
        "(incomplete)",          // how the tool prints an unanswered entry
        " 00:1b:21:0a:03:4c",    // a blank is no digit
        "00:1b:21:0a:03:4c\n",
        "00 1b 21 0a 03 4c",
        "\xef\xbc\x90\x30:1b:21:0a:03:4c",  // a full-width zero
        "\xc3:1b:21:0a:03:4c",              // not UTF-8
        std::string("00:1b:21:0a:03:4\0", 17),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ARPTable::normalise(text), "");
    }
}
