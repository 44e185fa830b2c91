// The Eos console client's packet handler on arbitrary bytes, as a console's
// stream delivers them: cut by the framer of the port (the first byte picks
// SLIP or length-prefixed), then each packet handled with its bundles, their
// depth and its arguments. Whatever arrives, a cue event handed on is a
// well-formed one, the last fired cue names its list and cue, and the
// framer never holds more than one packet.
#include "devices/show/EosClient.h"
#include "net/OSCStreamFramer.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    EosClient::Callbacks cb;
    int connectedLines = 0;
    cb.onEvent = [&](const std::string& kind, const std::string&) {
        if (kind == "eos") ++connectedLines;
    };
    cb.onCue = [](const EosCue::Event& e) {
        check(e.list >= 1);
        check(EosCue::cueValue(e.cue).has_value());
        check(!e.part || *e.part >= 1);
    };
    auto client = EosClient::unstarted("Desk", "127.0.0.1", cb);
    const bool lengthPrefixed = data[0] & 1;
    OSCStreamFramer framer(lengthPrefixed ? OSCStreamFramer::Mode::lengthPrefixed : OSCStreamFramer::Mode::slip);
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    // In two reads, as TCP may cut it anywhere.
    const std::size_t cut = stream.size() / 2;
    for (const auto part : {stream.first(cut), stream.subspan(cut)}) {
        for (const auto& packet : framer.feed(part)) client->handlePacket(packet, 0);
        check(framer.pending() <= OSCStreamFramer::maxPacket + 4);
    }
    // The raw bytes as one packet, too: the handler alone.
    client->handlePacket(stream, 0);
    check(connectedLines <= 1);
    const auto snap = client->snapshot();
    if (snap.lastCue) check(snap.lastCue->find('/') != std::string::npos);
    return 0;
}
