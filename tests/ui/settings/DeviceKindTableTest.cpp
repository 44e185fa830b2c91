// The device kinds' table, walked kind by kind: every kind has each of its
// entries — what the show says of it, its Settings table's words, columns
// and actions, the columns its cells commit, its place in each order, its
// client map, its reconcile and its status words — so that a kind added to the enum and
// missed in one of the tables is caught here, where the compiler cannot.
#include "model/DeviceKinds.h"
#include "orchestration/DeviceKindClients.h"
#include "ui/settings/AliasNamesUI.h"
#include "ui/settings/DeviceEditUI.h"
#include "ui/settings/DeviceKinds.h"
#include "ui/settings/DeviceTablesUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

template <std::size_t N>
int kindTableCount(const std::array<DeviceKind, N>& order, DeviceKind kind) {
    return int(std::count(order.begin(), order.end(), kind));
}

// The services' client maps alone: which map a kind's walk reaches.
struct KindTableMaps {
    std::map<std::string, std::shared_ptr<VideohubClient>> videohubs;
    std::map<std::string, std::shared_ptr<HyperDeckClient>> hyperdecks;
    std::map<std::string, std::shared_ptr<PTZClient>> ptzCameras;
    std::map<std::string, std::shared_ptr<HeloClient>> helos;
    std::map<std::string, std::shared_ptr<EosClient>> eosConsoles;
    std::map<std::string, std::shared_ptr<GalaxyClient>> galaxies;
    std::map<std::string, std::shared_ptr<ModbusClient>> gpioBoxes;
    std::map<std::string, std::shared_ptr<CameraClient>> cameras;
};

}  // namespace

TEST(DeviceKindTable, EveryKindHasEachEntryOfTheShowAndItsOrders) {
    std::set<AliasReferences::NameKind> nameKinds;
    for (const DeviceKind kind : allDeviceKinds) {
        SCOPED_TRACE(int(kind));
        const DeviceKindInfo& info = deviceKindInfo(kind);
        EXPECT_EQ(info.kind, kind);
        EXPECT_TRUE(nameKinds.insert(info.nameKind).second) << "a name kind of its own";
        // Every kind but the GPIO box is followed by MAC, and each followed
        // one is walked once when following; every kind is applied and
        // supervised once.
        EXPECT_EQ(followsMAC(kind), kind != DeviceKind::gpio);
        EXPECT_EQ(kindTableCount(macFollowOrder, kind), followsMAC(kind) ? 1 : 0);
        EXPECT_EQ(kindTableCount(applyOrder, kind), 1);
        EXPECT_EQ(kindTableCount(allDeviceKinds, kind), 1);
    }
    // The deliberate orders: the apply and supervision order, and cameras
    // first when following.
    EXPECT_EQ(applyOrder, (std::array{DeviceKind::videohub, DeviceKind::hyperdeck, DeviceKind::galaxy, DeviceKind::ptz,
                                      DeviceKind::helo, DeviceKind::eos, DeviceKind::gpio, DeviceKind::camera}));
    EXPECT_EQ(macFollowOrder.front(), DeviceKind::camera);
}

TEST(DeviceKindTable, EveryKindHasItsListInTheShowAndItsNames) {
    for (const DeviceKind kind : allDeviceKinds) {
        SCOPED_TRACE(int(kind));
        Settings s;
        const std::string name = DeviceTablesUI::addDefinition(s, kind, {});
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(DeviceTablesUI::names(s, kind), std::vector<std::string>{name});
        std::vector<std::string> walked;
        forEachDeviceDef(s, kind, [&walked](const auto& def) { walked.push_back(def.name); });
        EXPECT_EQ(walked, std::vector<std::string>{name});
        // Named in the show, with the kind's name kind, and by no other kind.
        const auto defined = AliasNamesUI::definedNames(s);
        ASSERT_EQ(defined.size(), 1u);
        EXPECT_EQ(defined.front().name, name);
        EXPECT_EQ(defined.front().kind, deviceKindInfo(kind).nameKind);
        for (const DeviceKind other : allDeviceKinds)
            if (other != kind) EXPECT_TRUE(DeviceTablesUI::names(s, other).empty()) << int(other);
    }
}

TEST(DeviceKindTable, EveryKindHasItsSettingsTableWordsColumnsAndCells) {
    std::set<std::string> prefixes, tables, cellIDs;
    for (const DeviceKind kind : allDeviceKinds) {
        SCOPED_TRACE(int(kind));
        const DeviceKindWords w = deviceKindWords(kind);
        EXPECT_TRUE(prefixes.insert(std::string(w.prefix)).second);
        EXPECT_TRUE(cellIDs.insert(std::string(w.cellID)).second);
        EXPECT_FALSE(w.suspendKey.empty());
        EXPECT_EQ(w.followKey.empty(), !followsMAC(kind));
        EXPECT_FALSE(deviceKindInfo(kind).word.empty());
        EXPECT_EQ(w.macWord, followsMAC(kind) ? deviceKindInfo(kind).word : std::string_view());
        EXPECT_EQ(w.nameKind, deviceKindInfo(kind).nameKind);

        const DeviceTablesUI::KindWords& t = DeviceTablesUI::words(kind);
        EXPECT_EQ(t.kind, kind);
        EXPECT_EQ(DeviceTablesUI::kindOf(t.section), kind);
        EXPECT_TRUE(tables.insert(std::string(t.tableName)).second);
        EXPECT_FALSE(t.sectionKey.empty());
        EXPECT_FALSE(t.columns.empty());
        EXPECT_FALSE(t.headerTip.empty());
        EXPECT_FALSE(t.captions.empty());
        EXPECT_FALSE(t.add.objectName.empty());
        EXPECT_FALSE(t.remove.objectName.empty());
        EXPECT_FALSE(t.namePrefix.empty());
        EXPECT_FALSE(t.noun.empty());

        // The name and host cells commit to the kind, and a MAC cell
        // exactly when the kind is followed by MAC.
        const bool galaxy = kind == DeviceKind::galaxy;
        using Field = DeviceEditUI::DeviceColumn::Field;
        const std::string p = std::string(w.prefix) + "-";
        EXPECT_EQ(DeviceEditUI::deviceColumn(p + "name", galaxy), (DeviceEditUI::DeviceColumn{kind, Field::name}));
        EXPECT_EQ(DeviceEditUI::deviceColumn(p + "host", galaxy), (DeviceEditUI::DeviceColumn{kind, Field::host}));
        EXPECT_EQ(DeviceEditUI::deviceColumn(p + "mac", galaxy).has_value(), followsMAC(kind));
        // Every column of the kind's table that takes typing commits to it.
        for (const auto& column : t.columns) {
            const auto edits = DeviceEditUI::deviceColumn(column.id, galaxy);
            if (edits) EXPECT_EQ(edits->kind, kind) << column.id;
        }
    }
}

TEST(DeviceKindTable, EveryKindHasItsOwnClientMapAndReconcile) {
    KindTableMaps maps;
    std::set<const void*> seen;
    for (const DeviceKind kind : allDeviceKinds) {
        SCOPED_TRACE(int(kind));
        const void* map = withClientMap(maps, kind, [](auto& m) -> const void* { return &m; });
        EXPECT_TRUE(seen.insert(map).second) << "a client map of its own";
        int clients = 0;
        forEachClient(maps, kind, [&clients](const std::string&, DeviceClient&) { ++clients; });
        EXPECT_EQ(clients, 0);
        EXPECT_EQ(clientOf(maps, kind, "any"), nullptr);
        const DeviceKindClients& entry = kindEntry(deviceKindClients, kind);
        EXPECT_EQ(entry.kind, kind);
        EXPECT_NE(entry.reconcile, nullptr);
        // Every kind has its status line's words but the camera, whose
        // state its own cells and rows say.
        EXPECT_EQ(entry.stateText == nullptr, kind == DeviceKind::camera);
    }
    // Each kind its own reconcile.
    for (const DeviceKind a : allDeviceKinds)
        for (const DeviceKind b : allDeviceKinds)
            if (a != b) EXPECT_NE(kindEntry(deviceKindClients, a).reconcile, kindEntry(deviceKindClients, b).reconcile);
}
