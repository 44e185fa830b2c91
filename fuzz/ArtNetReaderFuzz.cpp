// The Art-Net readers on arbitrary bytes: ArtDmx slots never reach past the
// datagram or beyond 512, a poll reply offers at most four universes of one
// group, and what is read is built again and reads back the same.
#include "dmx/ArtNetPackets.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void dmx(ArtNetPackets::View bytes) {
    const auto d = ArtNetPackets::readDmx(bytes);
    if (!d) return;
    check(ArtNetPackets::opCode(bytes) == ArtNetPackets::OpCode::dmx);
    check(bytes.size() >= ArtNetPackets::dmxMinimum);
    check(d->slots.has_value() == (bytes.size() >= ArtNetPackets::dmxLevelsMinimum));
    if (!d->slots) return;
    check(d->slots->size() <= 512 && d->slots->size() <= bytes.size() - 18);
    check(std::equal(d->slots->begin(), d->slots->end(), bytes.begin() + 18));

    ArtNetPackets::Levels levels{};
    std::copy(d->slots->begin(), d->slots->end(), levels.begin());
    const auto built = ArtNetPackets::dmx(d->sequence, d->universe, levels);
    check(built.size() == ArtNetPackets::dmxSize);
    const auto again = ArtNetPackets::readDmx(built);
    // The Net byte goes out with seven bits: a universe above 32767 comes
    // back without its top bit.
    check(again && again->sequence == d->sequence && again->universe == (d->universe & 0x7FFF));
    check(again->slots && again->slots->size() == 512);
    check(std::equal(d->slots->begin(), d->slots->end(), again->slots->begin()));
}

void pollReply(ArtNetPackets::View bytes) {
    const auto r = ArtNetPackets::readPollReply(bytes);
    if (!r) return;
    check(bytes.size() >= ArtNetPackets::pollReplyMinimum);
    check(r->outputs.size() <= 4);
    if (r->outputs.empty()) return;
    const auto group = static_cast<std::uint16_t>(r->outputs.front() >> 4);
    for (auto u : r->outputs) check(u <= ArtNetPackets::lastUniverse && (u >> 4) == group);

    const auto built = ArtNetPackets::pollReply("192.0.2.1", group, r->outputs, 1);
    check(built && built->size() == ArtNetPackets::pollReplySize);
    const auto again = ArtNetPackets::readPollReply(*built);
    check(again && again->outputs == r->outputs && again->shortName == ArtNetPackets::shortName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const ArtNetPackets::View datagram(bytes, size);
    const auto kind = ArtNetPackets::opCode(datagram);
    if (kind) check(size >= ArtNetPackets::headerMinimum);
    dmx(datagram);
    pollReply(datagram);
    return 0;
}
