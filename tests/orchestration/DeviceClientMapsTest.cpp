// The services' device client maps: every kind's registry entry reaches the
// one map the services keep for its client type, whether the program names
// that map or a kind asks for it by its client; a map is made once for its
// type, kept apart from the others, and the maps end in the reverse of the
// order they were made.
#include "OrchestrationApp.h"

#include "orchestration/DeviceKindClients.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orch;

namespace {

// Stand-ins for two kinds' clients that say when they end.
template <int N>
struct ClientMapsEnding {
    explicit ClientMapsEnding(std::vector<int>& into) : ended(&into) {}
    ~ClientMapsEnding() { ended->push_back(N); }
    std::vector<int>* ended;
};

}  // namespace

TEST(DeviceClientMaps, EveryKindsEntryReachesTheMapTheServicesKeepForItsClient) {
    Rig rig;
    OrchestrationApp& app = *rig.app;
    for (const DeviceKind kind : allDeviceKinds) {
        SCOPED_TRACE(int(kind));
        withKind(kind, [&app]<DeviceKind K>() {
            using Client = typename KindClients<K>::Client;
            const void* reached = &KindClients<K>::map(app);
            EXPECT_EQ(reached, static_cast<const void*>(&app.deviceClients.of<Client>()));
            EXPECT_EQ(reached, withClientMap(app, K, [](auto& map) -> const void* { return &map; }));
        });
    }
}

TEST(DeviceClientMaps, AMapIsMadeOnceForItsTypeKeptApartAndEndsInTheReverseOrder) {
    std::vector<int> ended;
    {
        DeviceClientMaps maps;
        auto& first = maps.of<ClientMapsEnding<1>>();
        first["a"] = std::make_shared<ClientMapsEnding<1>>(ended);
        auto& second = maps.of<ClientMapsEnding<2>>();
        second["b"] = std::make_shared<ClientMapsEnding<2>>(ended);

        EXPECT_EQ(&maps.of<ClientMapsEnding<1>>(), &first);
        EXPECT_EQ(maps.of<ClientMapsEnding<1>>().size(), 1u);
        EXPECT_EQ(maps.of<ClientMapsEnding<2>>().count("b"), 1u);
        EXPECT_NE(static_cast<const void*>(&first), static_cast<const void*>(&second));
        EXPECT_TRUE(ended.empty());
    }
    EXPECT_EQ(ended, (std::vector<int>{2, 1}));
}
