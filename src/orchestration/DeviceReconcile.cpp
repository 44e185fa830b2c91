// The reconcile of every kind: one live client for each definition in
// force, and nothing else. A client that no longer matches its definition
// is torn down before its successor is made, so the two never talk to one
// device at once (ReconcileSteps.h). Hosts compare as the operator wrote
// them. Each kind's own reconcile is written in its file (kinds/).
#include "orchestration/DeviceKindClients.h"

void DeviceOrchestration::reconcileEveryKind() {
    // Quitting: the clients are ending, and none is made again.
    if (quitBegun()) return;
    for (const DeviceKind kind : applyOrder) kindEntry(deviceKindClients, kind).reconcile(*this);
}
