// The device catalogue: its tables, lookups by MAC, Bonjour type and name,
// finds in the ARP table and the merge of finds into one record per host.
#include "model/DeviceCatalog.h"

#include <gtest/gtest.h>

using namespace DeviceCatalog;

namespace {

// Checks the catalogue of makers and products and the way network finds are turned into records. A
// MAC prefix leads to a maker, a maker to its products, and an ARP row to a found device carrying
// those products. The merge then combines finds from several lists into one record per host,
// preferring the find that narrows the products down furthest. Table order matters throughout, so
// the tests compare whole lists; ids() reduces products to their ids to keep those comparisons
// readable.
std::vector<std::string> ids(const std::vector<Product>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.id);
    return out;
}

// A missing id is recorded as a failure and answered with an empty Product, so no empty optional
// is dereferenced and the test can go on.
Product product(const char* id) {
    auto p = productWithID(id);
    EXPECT_TRUE(p) << id;
    return p.value_or(Product{});
}

} // namespace

TEST(DeviceCatalog, Tables) {
    std::vector<std::string> makerNames;
    for (const auto& m : makers()) {
        makerNames.push_back(m.name);
        EXPECT_FALSE(m.source.empty()) << m.name;
    }
    EXPECT_EQ(makerNames, (std::vector<std::string>{"Blackmagic Design", "PTZOptics", "AJA Video Systems",
                                                    "Meyer Sound", "ETC", "Figure 53"}));
    // Figure 53 has no MAC prefixes, so an ARP row cannot lead to it; its product is found through
    // the Bonjour type instead.
    EXPECT_EQ(makers()[5].ouis, std::vector<std::string>{});

    EXPECT_EQ(ids(products()), (std::vector<std::string>{"qlab", "bmd-videohub", "bmd-hyperdeck", "bmd-camera",
                                                         "ptzoptics", "aja-helo", "meyer-galaxy", "etc-eos"}));
    for (const auto& p : products()) {
        EXPECT_TRUE(p.port) << p.id;
        EXPECT_FALSE(p.source.empty()) << p.id;
    }
    Product galaxy = product("meyer-galaxy");
    EXPECT_EQ(galaxy.port, 25003);
    EXPECT_EQ(galaxy.becomes, AliasKind::galaxy);
    EXPECT_EQ(galaxy.category, "Audio");
    EXPECT_EQ(product("qlab").port, 53000);
    EXPECT_EQ(productWithID("QLAB"), std::nullopt);
    EXPECT_EQ(bonjourTypes(), std::vector<std::string>{"_qlab._tcp"});

    // Both arrays run parallel to allAliasKinds and are indexed by its size. A new kind needs an
    // entry in each, at the same position, or the loop would read past their ends.
    const char* texts[] = {"oscDestination", "videohub", "hyperDeck", "camera", "ptz", "helo", "galaxy", "eos"};
    const char* nouns[] = {"OSC destination", "Videohub", "HyperDeck", "Blackmagic camera",
                           "PTZ camera", "HELO", "GALAXY", "Eos console"};
    for (std::size_t i = 0; i < allAliasKinds.size(); ++i) {
        EXPECT_EQ(text(allAliasKinds[i]), texts[i]);
        EXPECT_EQ(noun(allAliasKinds[i]), nouns[i]);
        EXPECT_EQ(aliasKind(texts[i]), allAliasKinds[i]);
    }
    // The stored form is "hyperDeck"; reading it back is case-sensitive, so the display noun is
    // not accepted.
    EXPECT_EQ(aliasKind("HyperDeck"), std::nullopt);
}

TEST(DeviceCatalog, MakerByMACPrefix) {
    struct Case { const char* mac; const char* maker; };
    // A MAC needs six groups of one or two hex digits separated by colons. A short group is padded
    // on the left, so 7C:2E:D is read as 7C:2E:0D and 0:c:17 as 00:0C:17. The rows with nullptr
    // each break one rule, such as a dash, a missing or extra group, or a leading space, except
    // 7c:2e:0e, which is well formed but belongs to no maker in the table.
    const Case cases[] = {
        {"7C:2E:0D:12:34:56", "Blackmagic Design"},
        {"7c:2e:0d:12:34:56", "Blackmagic Design"},
        {"7C:2E:D:1:2:3", "Blackmagic Design"},
        {"00:0c:17:aa:bb:cc", "AJA Video Systems"},
        {"0:c:17:a:b:c", "AJA Video Systems"},
        {"dc:ed:84:00:00:01", "PTZOptics"},
        {"00:1C:AB:00:00:01", "Meyer Sound"},
        {"00:c0:16:00:00:01", "ETC"},
        {"7c-2e-0d-12-34-56", nullptr},
        {"7c:2e:0d:12:34", nullptr},
        {"7c:2e:0d:12:34:56:78", nullptr},
        {"7c::0d:12:34:56", nullptr},
        {"7c:2e:0d:12:34:", nullptr},
        {"7c:2e:0g:12:34:56", nullptr},
        {"007c:2e:0d:12:34:56", nullptr},
        {" 7c:2e:0d:12:34:56", nullptr},
        {"7c:2e:0e:12:34:56", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto m = makerOfMAC(c.mac);
        if (c.maker) {
            ASSERT_TRUE(m) << c.mac;
            EXPECT_EQ(m->name, c.maker) << c.mac;
        } else {
            EXPECT_EQ(m, std::nullopt) << c.mac;
        }
    }
}

TEST(DeviceCatalog, ProductLookups) {
    EXPECT_EQ(productNamed("Videohub 40x40 12G")->id, "bmd-videohub");
    // The search ignores case, and the optional second argument limits it to one maker. That is
    // why the same HyperDeck name finds nothing under Meyer Sound.
    EXPECT_EQ(productNamed("Studio HYPERDECK", "Blackmagic Design")->id, "bmd-hyperdeck");
    EXPECT_EQ(productNamed("Studio HyperDeck", "Meyer Sound"), std::nullopt);
    // Not every product can be recognised by name: qlab is in the table, yet its own name gives no
    // match here.
    EXPECT_EQ(productNamed("QLab"), std::nullopt);
    EXPECT_EQ(productNamed("GALAXY 816")->id, "meyer-galaxy");
    // The first product in table order wins when a name holds two words.
    EXPECT_EQ(productNamed("galaxy hyperdeck")->id, "bmd-hyperdeck");

    EXPECT_EQ(ids(productsOfMaker("Blackmagic Design")),
              (std::vector<std::string>{"bmd-videohub", "bmd-hyperdeck", "bmd-camera"}));
    // Unlike the name search, maker names and Bonjour types must match in exact case.
    EXPECT_TRUE(productsOfMaker("blackmagic design").empty());
    EXPECT_EQ(ids(productsForBonjour("_qlab._tcp")), std::vector<std::string>{"qlab"});
    EXPECT_TRUE(productsForBonjour("_QLAB._TCP").empty());

    struct Case { const char* name; bool could; };
    // This test is deliberately broad and matches plain pieces of text: "Sketch Server" passes
    // because "Sketch" contains "etc". A true result therefore means only that a name is worth a
    // closer look.
    const Case cases[] = {
        {"Micro Studio Camera 4K G2", true}, {"ETC Gadget", true},     {"Sketch Server", true},
        {"Printer", false},                  {"My Galaxy", true},      {"PTZOptics 20X", true},
        {"figure 53 mac", true},             {"Blackmagic Pocket", true}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(couldBeAProduct(c.name), c.could) << c.name;
}

TEST(DeviceCatalog, FindsInTheARPTable) {
    auto found = foundInARP({{"10.0.0.2", "dc:ed:84:01:02:03"},
                             {"10.0.0.10", "7C:2E:0D:AA:BB:CC"},
                             {"10.0.0.3", "aa:bb:cc:dd:ee:ff"},
                             {"10.0.0.4", "garbage"}});
    ASSERT_EQ(found.size(), 2u);
    // Several possible products give the general name "Blackmagic Design device", while a single
    // one gives the maker followed by its noun. The MAC keeps the spelling it had in the table.
    EXPECT_EQ(found[0], (FoundDevice{"10.0.0.10", "Blackmagic Design device", "7C:2E:0D:AA:BB:CC", "MAC maker",
                                     productsOfMaker("Blackmagic Design")}));
    EXPECT_EQ(found[1], (FoundDevice{"10.0.0.2", "PTZOptics PTZ camera", "dc:ed:84:01:02:03", "MAC maker",
                                     {product("ptzoptics")}}));
    EXPECT_TRUE(foundInARP({}).empty());
}

TEST(DeviceCatalog, MergeKeepsTheRecordWithFewestProducts) {
    // Three candidates make the ARP find vague, so a find with a single product for the same
    // address should beat it.
    const std::vector<Product> three = productsOfMaker("Blackmagic Design");
    const FoundDevice arp{"10.0.0.5", "Blackmagic Design device", "7c:2e:0d:01:02:03", "MAC maker", three};
    const FoundDevice bonjour{"10.0.0.5", "Hub A", std::nullopt, "Bonjour _blackmagic._tcp",
                              {product("bmd-videohub")}};
    const FoundDevice other{"10.0.0.6", "QLab", std::nullopt, "Bonjour _qlab._tcp", {product("qlab")}};

    // The later find with fewer products wins and keeps the MAC it lacked.
    auto m = merged({{arp}, {bonjour, other}});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], (FoundDevice{"10.0.0.5", "Hub A", "7c:2e:0d:01:02:03", "Bonjour _blackmagic._tcp",
                                 {product("bmd-videohub")}}));
    EXPECT_EQ(m[1], other);

    // The other way round the earlier, smaller record stays and takes the MAC.
    auto reversed = merged({{bonjour}, {arp}});
    ASSERT_EQ(reversed.size(), 1u);
    EXPECT_EQ(reversed[0].name, "Hub A");
    EXPECT_EQ(reversed[0].evidence, "Bonjour _blackmagic._tcp");
    EXPECT_EQ(reversed[0].mac, "7c:2e:0d:01:02:03");

    // A tie keeps the earlier record; a MAC-maker name gives way to another kind of find.
    const FoundDevice arpOne{"10.0.0.7", "PTZOptics PTZ camera", "dc:ed:84:00:00:01", "MAC maker",
                             {product("ptzoptics")}};
    // This MAC differs from the one in arpOne, so the results below show which of the two
    // survives.
    const FoundDevice sweep{"10.0.0.7", "Stage cam", "dc:ed:84:00:00:99", "HTTP sweep", {product("bmd-camera")}};
    auto tie = merged({{arpOne, sweep}});
    ASSERT_EQ(tie.size(), 1u);
    // Only the name comes from the later find. MAC, evidence and products stay with the earlier
    // record, because one product against one is a tie and its MAC was already set.
    EXPECT_EQ(tie[0], (FoundDevice{"10.0.0.7", "Stage cam", "dc:ed:84:00:00:01", "MAC maker", {product("ptzoptics")}}));
    auto tieOther = merged({{sweep}, {arpOne}});
    // In this order the earlier record has a name of its own and a MAC, so the MAC-maker find has
    // nothing to add.
    EXPECT_EQ(tieOther, std::vector<FoundDevice>{sweep});

    // A later find with more products never wins, however it was found.
    const FoundDevice bigger{"10.0.0.6", "Mac", "00:00:00:00:00:01", "MAC maker", three};
    auto kept = merged({{other, bigger}});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "QLab");
    EXPECT_EQ(kept[0].products, other.products);
    // Losing on product count, three against one, does not waste the find: its MAC still fills the
    // gap in the kept record.
    EXPECT_EQ(kept[0].mac, "00:00:00:00:00:01");

    EXPECT_TRUE(merged({}).empty());
    // Lists without finds must behave like no lists at all.
    EXPECT_TRUE(merged({{}, {}}).empty());
}
