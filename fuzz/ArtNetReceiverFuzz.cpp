// The DMX receiver's Art-Net handling on runs of arbitrary datagrams:
// ArtDmx, ArtPoll (answered on no socket) and ArtPollReply. Nothing reads
// out of bounds, every level report names a watched channel whose frame
// already holds the value, and what is kept stays within its caps.
#include "DMXReceiverFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DMXReceiver rx;
    DMXReceiver::Config config;
    config.artUniverses = {0, 1, 2, 0x7FFF};
    config.channels = {{"artnet/0", {1, 512}}, {"artnet/1", {3}}, {"artnet/32767", {1}}};
    rx.setConfig(config);
    rx.setLocalIPs({"10.0.0.1"});
    fuzzinput::watchReports(rx);
    fuzzinput::forEachDatagram(data, size, [&](const fuzzinput::Datagram& d) {
        rx.handleArtNet(d.bytes, *d.from, -1, *d.iface, d.at);
    });
    fuzzinput::checkBounds(rx);
    return 0;
}
