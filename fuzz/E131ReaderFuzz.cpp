// The sACN readers on arbitrary bytes: the slots of a data packet never
// reach past the datagram or beyond 512, a discovery list holds only
// universes 1-63999, and what is read is built again and reads back the same.
#include "dmx/E131Packets.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborting makes libFuzzer record the input as a crash, and unlike assert it still works under
// NDEBUG.
void check(bool ok) {
    if (!ok) std::abort();
}

// Reads a data packet, builds a new one from the fields read, then reads that back and compares
// the two results.
void data(E131Packets::View bytes) {
    const auto d = E131Packets::readData(bytes);
    if (!d) return;
    check(bytes.size() >= E131Packets::dataMinimum);
    // The size check above must come first, or this unsigned subtraction could wrap and let any
    // slot count through.
    check(d->slots.size() <= 512 && d->slots.size() <= bytes.size() - E131Packets::dataMinimum);
    check(d->startCode == 0 || d->slots.empty());
    check(std::equal(d->slots.begin(), d->slots.end(), bytes.begin() + E131Packets::dataMinimum));

    E131Packets::DataFields f;
    f.cid = d->cid;
    f.priority = d->priority;
    f.sequenceNumber = d->sequenceNumber;
    f.options = static_cast<std::uint8_t>((d->previewData ? E131Packets::previewData : 0) |
                                          (d->streamTerminated ? E131Packets::streamTerminated : 0));
    f.universe = d->universe;
    // A name as long as the whole field or longer is not copied, so its comparison below is
    // skipped too.
    const bool nameFits = d->sourceName.size() < f.sourceName.size();
    if (nameFits) std::copy(d->sourceName.begin(), d->sourceName.end(), f.sourceName.begin());
    // Levels past the received slots stay zero. With 3 slots read, the rebuilt packet gives 512,
    // and just the first 3 are compared.
    E131Packets::Levels levels{};
    std::copy(d->slots.begin(), d->slots.end(), levels.begin());
    const auto built = E131Packets::data(f, levels);
    check(built.size() == E131Packets::dataSize);
    auto again = E131Packets::readData(built);
    check(again.has_value());
    check(again->slots.size() == 512);
    check(std::equal(d->slots.begin(), d->slots.end(), again->slots.begin()));
    if (nameFits) check(again->sourceName == d->sourceName);
    // The rebuild may not carry over the name, start code or slot count, so these are set equal
    // first and the last check covers the remaining fields.
    again->sourceName = d->sourceName;
    again->startCode = d->startCode;
    again->slots = d->slots;
    check(*again == *d);
}

void discovery(E131Packets::View bytes) {
    const auto list = E131Packets::readDiscovery(bytes);
    if (!list) return;
    check(bytes.size() >= E131Packets::discoveryMinimum);
    // Each universe takes two bytes, so 7 bytes after the head give at most 3 entries.
    check(list->size() <= (bytes.size() - E131Packets::discoveryHeadSize) / 2);
    for (auto u : *list) check(u >= E131Packets::firstUniverse && u <= E131Packets::lastUniverse);

    const E131Packets::CID cid{};
    const E131Packets::SourceName name{};
    const auto built = E131Packets::discovery(cid, name, *list);
    // A list beyond the capacity is cut when built, so only its first entries are expected back.
    const std::size_t kept = std::min(list->size(), E131Packets::discoveryCapacity);
    check(built.size() == E131Packets::discoveryHeadSize + 2 * kept);
    const auto again = E131Packets::readDiscovery(built);
    // An empty list makes a 120-byte packet, shorter than receipt looks at.
    if (kept == 0) {
        check(!again);
        return;
    }
    check(again && again->size() == kept && std::equal(again->begin(), again->end(), list->begin()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const E131Packets::View datagram(bytes, size);
    data(datagram);
    discovery(datagram);
    return 0;
}
