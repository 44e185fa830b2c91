// The device status pass: what the operator reads about the show's devices,
// refreshed from the clients' snapshots. It only reads: no client, document
// or machine field changes here.
#include "orchestration/DeviceOrchestration.h"

#include "beacon/HealthBeacon.h"

void DeviceOrchestration::refreshDeviceStatus() {
    // The recall faces look after whether their tab is on screen.
    refreshRecallFaces();

    // The beacon orders the decks itself and sends early only when their
    // text changed.
    std::vector<std::shared_ptr<HyperDeckClient>> decks;
    decks.reserve(hyperdecks.size());
    for (const auto& [name, deck] : hyperdecks)
        if (deck) decks.push_back(deck);
    beacon.update(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  HealthBeacon::decksField(decks));

    // One time for every DMX line, so two aliases of one universe never
    // disagree within a pass.
    const auto lines = DeviceStatus::lines(*this, dmxRx, platform::monoNow());
    const auto summary = DeviceStatus::summary(lines);
    showDeviceSummary(summary.text, summary.tooltip);

    refreshHeader();
    refreshDeviceStateCells();
    refreshAliasCategoryMarks();
}
