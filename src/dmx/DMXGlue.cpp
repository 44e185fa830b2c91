#include "dmx/DMXGlue.h"

#include "net/NetIfaces.h"

void DMXGlue::applyDMXConfig() {
    // The receiver is not built yet; the configuration's first step, reading
    // the interface list afresh, is what the supervision tick relies on.
    knownIfaces = NetIfaces::all();
}

void DMXGlue::applyCurrentDMXState(const std::string&, const std::optional<std::string>&) {
    // No DMX is received yet, so no level condition can already hold.
}
