#pragma once
// The DMX part of the application object: the sender every DMX step goes
// out through, and the DMX configuration the settings and the supervision
// tick apply. Reception, the silence watch and the current-state applies
// arrive with the DMX receiver.
#include "dmx/DMXSender.h"
#include "services/AppServices.h"

#include <optional>
#include <string>

class DMXGlue : public virtual AppServices {
public:
    // The installation's sACN CID lives in the preferences store. The store
    // exists already: the most-derived object makes AppServices first.
    DMXSender dmxTx{defaults()};
    int lastPresenceCount = -1;

    // Applies the settings' DMX configuration to the receiver and sender.
    void applyDMXConfig();
    void applyCurrentDMXState(const std::string& reason, const std::optional<std::string>& onlySlot) override;
};
