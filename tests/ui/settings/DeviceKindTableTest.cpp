// The device kinds' table, walked kind by kind: every kind has each of its
// entries — what the show says of it, its Settings table's words, columns
// and actions, the columns its cells commit, its place in each order, its
// client map, its reconcile and its status words — so that a kind added to the enum and
// missed in one of the tables is caught here, where the compiler cannot.
#include "model/DeviceKinds.h"
#include "orchestration/DeviceKindClients.h"
#include "ui/editor/ActionEditorContext.h"
#include "ui/editor/InlineAlias.h"
#include "ui/kinds/DeviceKindsUI.h"
#include "ui/settings/AliasNamesUI.h"
#include "ui/settings/AliasPagesUI.h"
#include "ui/settings/DeviceCellsUI.h"
#include "ui/settings/DeviceEditUI.h"
#include "ui/settings/DeviceKinds.h"
#include "ui/settings/DeviceTablesUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <variant>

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

// The registry of the Settings tab's and the editor's entries, each kind
// written in its own file: every kind has each entry, and the tab and the
// editor read them as the kind wrote them.
TEST(DeviceKindTable, EveryKindHasItsSettingsAndEditorEntriesInTheRegistry) {
    std::set<std::string> dialogs;
    for (const DeviceKind kind : allDeviceKinds) {
        SCOPED_TRACE(int(kind));
        const DeviceKindUI& ui = deviceKindUI(kind);
        EXPECT_EQ(ui.kind, kind);

        // Its section sits on exactly one page, under its category and
        // maker, and says what it is for until its table is made.
        const AliasPagesUI::Section section = AliasPagesUI::deviceSection(kind);
        EXPECT_EQ(AliasPagesUI::sectionKind(section), kind);
        EXPECT_EQ(DeviceTablesUI::words(kind).section, section);
        int placed = 0;
        for (const auto& category : AliasPagesUI::pages())
            for (const auto& maker : category.makers)
                for (const auto s : maker.sections)
                    if (s == section) {
                        ++placed;
                        EXPECT_EQ(category.name, ui.category);
                        EXPECT_EQ(maker.name, ui.maker);
                    }
        EXPECT_EQ(placed, 1);
        EXPECT_FALSE(AliasPagesUI::deviceCaption(section).empty());
        EXPECT_EQ(DeviceTablesUI::words(kind).captions.front(), AliasPagesUI::deviceCaption(section));

        // Its table's columns as it wrote them, each telling its cells what
        // it is.
        const auto& columns = DeviceTablesUI::words(kind).columns;
        ASSERT_EQ(columns.size(), ui.columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].id, ui.columns[i].id);
            EXPECT_EQ(DeviceCellsUI::columnOf(kind, columns[i].id), ui.columns[i].role) << columns[i].id;
        }

        // The category it tints is the one its section sits in; a kind
        // that tints none sits in a category never tinted.
        const auto trouble = AliasPagesUI::trouble({});
        const std::map<DeviceKindTint, std::string> tinted{
            {DeviceKindTint::video, "Video"}, {DeviceKindTint::audio, "Audio"}, {DeviceKindTint::lighting, "Lighting"}};
        if (ui.tint == DeviceKindTint::none) EXPECT_FALSE(trouble.contains(std::string(ui.category)));
        else EXPECT_EQ(tinted.at(ui.tint), ui.category);

        // Its noun when a name is refused, and its inline dialog (or none).
        EXPECT_EQ(AliasNamesUI::kindNoun(deviceKindInfo(kind).nameKind), ui.definedNoun);
        if (ui.dialog.code.empty()) continue;
        EXPECT_TRUE(dialogs.insert(std::string(ui.dialog.code)).second);
        const InlineAlias::Dialog dialog = InlineAlias::dialogFor(std::string(ui.dialog.code));
        EXPECT_EQ(dialog.kind, ui.dialog.code);
        EXPECT_EQ(dialog.message, ui.dialog.message);
        EXPECT_EQ(dialog.fields.size(), ui.dialog.asksPort ? 3u : 2u);
        Settings s;
        const auto made = InlineAlias::makeAlias(dialog.kind, {"made inline", "127.0.0.9"}, {}, s);
        ASSERT_TRUE(std::holds_alternative<std::string>(made));
        EXPECT_EQ(DeviceTablesUI::names(s, kind), std::vector<std::string>{"made inline"});
        // The editor's pop-ups of the kind's code offer the show's devices
        // of the kind, and no other kind's.
        ActionEditorContext ctx;
        for (const DeviceKind other : allDeviceKinds) ctx.namesOf(other) = {"of " + std::to_string(int(other))};
        EXPECT_EQ(ctx.aliasNames(dialog.kind), std::vector<std::string>{"of " + std::to_string(int(kind))});
        EXPECT_EQ(AliasSort::devices(kind).code(), ui.dialog.code);
    }
    // Every kind but the camera can be made from a cue.
    EXPECT_EQ(dialogs.size(), deviceKindCount - 1);
}
