// What the receiver leaves out: this program's own output, heard back.
#include "dmx/DMXOwnOutput.h"
#include "dmx/DMXReceiver.h"

#include "dmx/DMXArrival.h"
#include "platform/Dispatch.h"

void DMXReceiver::leaveOut(std::shared_ptr<const DMXOwnOutput> own) {
    // Before the first configuration no queue runs yet to read it.
    if (!queue_) own_ = std::move(own);
    else queue_->async([this, own = std::move(own)]() mutable { own_ = std::move(own); });
}

bool DMXReceiver::isOwnArtDmx(View data, const std::string& from, std::uint16_t fromPort) const {
    // The port first: it rules out nearly every datagram of another sender
    // without a text compared.
    return own_ && own_->isArtPort(fromPort) && localIPs_.contains(from) &&
           DMXArrivals::artDmxUniverse(data).has_value();
}
