// The reconcile of each device kind: one live client for each definition in
// force, and nothing else.
#include "orchestration/DeviceOrchestration.h"

// No device client is made yet: the maps stay empty, so there is nothing to
// bring in line with the show.
void DeviceOrchestration::reconcileVideohubs() {}
void DeviceOrchestration::reconcileHyperDecks() {}
void DeviceOrchestration::reconcileGalaxies() {}
void DeviceOrchestration::reconcilePTZ() {}
void DeviceOrchestration::reconcileHELO() {}
void DeviceOrchestration::reconcileEos() {}
void DeviceOrchestration::reconcileGPIO() {}
void DeviceOrchestration::reconcileCameras() {}

// No device client is made yet: none is reached through a virtual network.
void DeviceOrchestration::dropVirtuallyRoutedClients() {}
