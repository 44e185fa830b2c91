// The interfaces a beacon interface limit names.
#include "beacon/HealthBeacon.h"

#include <gtest/gtest.h>

TEST(HealthBeaconNames, SplitAtCommasAndBlanks) {
    using Names = std::vector<std::string>;
    struct Case {
        std::optional<std::string> text;
        Names want;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {}},
        {"", {}},
        {" , ,,  ", {}},
        {"eth0", {"eth0"}},
        {"eth0, wlan0  zt0", {"eth0", "wlan0", "zt0"}},
        {"\teth0\t,eth1", {"eth0", "eth1"}},
        {"\t,\t", {}},
        {"\u00A0eth0\u3000,\u2009", {"eth0"}},  // pasted no-break and thin spaces
        {"zt\u00A0a", {"zt\u00A0a"}},           // inside a name they stay
        {"eth1,eth0,eth1", {"eth1", "eth0", "eth1"}},
        {"eth0,\xE2\x80", {"eth0", "\xE2\x80"}},  // a space cut short is no space
        {"\xE2\x80"
         "A",
         {"\xE2\x80"
          "A"}},  // nor a lead byte before a letter
    };
    for (const auto& c : cases) EXPECT_EQ(HealthBeacon::interfaceNames(c.text), c.want) << c.text.value_or("<none>");
}
