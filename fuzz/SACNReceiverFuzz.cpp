// The DMX receiver's sACN handling on runs of arbitrary datagrams: nothing
// reads out of bounds, every level report names a watched channel whose
// frame already holds the value, and what is kept stays within its caps.
#include "DMXReceiverFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DMXReceiver rx;
    DMXReceiver::Config config;
    config.sacnUniverses = {1, 2, 3, 63999};
    config.channels = {{"sacn/1", {1, 2, 512}}, {"sacn/2", {7}}, {"sacn/63999", {1}}};
    rx.setConfig(config);
    fuzzinput::watchReports(rx);
    fuzzinput::forEachDatagram(data, size, [&](const fuzzinput::Datagram& d) {
        rx.handleSACN(d.bytes, *d.iface, d.at);
        if (const auto f = rx.frame("sacn", 1, "en0")) fuzzinput::check(f->seqGaps >= 0 && f->priority <= 200);
    });
    fuzzinput::checkBounds(rx);
    return 0;
}
