// The state words and colours of each kind of device client, each read from
// one snapshot of the client.
#include "orchestration/DeviceOrchestration.h"

// The client is read once inside the call, so the words and the flag of the pair describe the same
// moment. A second call reads the client again and may answer differently.
DeviceStatus::StateText DeviceOrchestration::hubStateText(const VideohubClient& client) {
    return DeviceStatus::hubText(client.snapshot());
}

DeviceStatus::StateText DeviceOrchestration::deckStateText(const HyperDeckClient& client) {
    return DeviceStatus::deckText(client.snapshot());
}

// The three deck functions each take a snapshot of their own. A caller that needs words, media and
// colour of one moment has to take one snapshot and pass it to the DeviceStatus functions itself.
std::optional<DeckMedia::State> DeviceOrchestration::deckMedia(const HyperDeckClient& client) {
    return DeviceStatus::deckMedia(client.snapshot());
}

DeviceStatus::Colour DeviceOrchestration::deckColour(const HyperDeckClient& client) {
    return DeviceStatus::deckColour(client.snapshot());
}

// This client is read through state(), because galaxyText works from the State value alone and not
// from a snapshot.
DeviceStatus::StateText DeviceOrchestration::galaxyStateText(const GalaxyClient& client) {
    return DeviceStatus::galaxyText(client.state());
}

DeviceStatus::StateText DeviceOrchestration::ptzStateText(const PTZClient& client) {
    return DeviceStatus::ptzText(client.snapshot());
}

DeviceStatus::StateText DeviceOrchestration::heloStateText(const HeloClient& client) {
    return DeviceStatus::heloText(client.snapshot());
}

DeviceStatus::Colour DeviceOrchestration::heloStateColour(const HeloClient& client) {
    return DeviceStatus::heloColour(client.snapshot());
}

DeviceStatus::StateText DeviceOrchestration::eosStateText(const EosClient& client) {
    return DeviceStatus::eosText(client.snapshot());
}

DeviceStatus::StateText DeviceOrchestration::gpioStateText(const ModbusClient& client) {
    return DeviceStatus::gpioText(client.snapshot());
}
