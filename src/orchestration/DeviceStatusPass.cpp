// The device status pass: what the operator reads about the show's devices,
// refreshed from the clients' snapshots.
#include "orchestration/DeviceOrchestration.h"

void DeviceOrchestration::refreshDeviceStatus() {
    // No device rows yet; the recall faces and the alias category tints
    // read the clients afresh.
    refreshRecallFaces();
    refreshAliasCategoryMarks();
}
