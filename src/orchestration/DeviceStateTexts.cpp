// The state words of each kind of device client, read from its snapshot.
#include "orchestration/DeviceOrchestration.h"

#include "devices/show/ModbusClient.h"

std::pair<std::string, bool> DeviceOrchestration::gpioStateText(const ModbusClient& client) {
    switch (client.snapshot().state) {
        case ModbusClient::Snapshot::State::connected:
            return {"connected", true};
        case ModbusClient::Snapshot::State::failed:
            return {"no answer", false};
        case ModbusClient::Snapshot::State::connecting:
            break;
    }
    return {"connecting", false};
}
