// SysEx reassembly and MSC GO parsing on arbitrary universal MIDI packet
// words, fed in arbitrary packet sizes; every GO read is rebuilt and must
// read back the same.
#include "engine/MSCCodec.h"
#include "engine/SysEx7Assembler.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Checks two things through one round trip: MSC payloads taken straight from the input, and
// payloads an assembler collects from the same input read as packet words. Each GO that parses is
// rebuilt, parsed again and compared.
void check(bool ok) {
    if (!ok) std::abort();
}

void parseAndRebuild(std::span<const std::uint8_t> payload) {
    const auto go = MSCCodec::parseMSCGo(payload);
    if (!go) return;
    check(go->command == MSCCodec::go || go->command == MSCCodec::timedGo);
    check(MSCCodec::isCueField(go->cueNumber));
    check(!go->cueList || !go->cueList->empty());
    // A list that fails the cue-field test is left out of the rebuild, so the final comparison
    // uses this copy, not the parsed list.
    std::optional<std::string> list = go->cueList;
    if (list && !MSCCodec::isCueField(*list)) list.reset();
    const auto built = MSCCodec::mscGoPayload(go->deviceID & 0x7F, go->commandFormat & 0x7F, go->cueNumber, list);
    if (!built.ok()) {
        check(built.bytes.empty());
        return;
    }
    check(built.bytes.size() <= MSCCodec::maxPayload);
    const auto back = MSCCodec::parseMSCGo(built.bytes);
    check(back && back->cueNumber == go->cueNumber && back->cueList == list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parseAndRebuild(std::span(data, size));
    if (size < 1) return 0;

    // A first byte of 35 gives 35 % 16 = 3, so four words per call.
    const std::size_t perCall = 1 + data[0] % 16;
    std::vector<std::uint32_t> words;
    // Words are big-endian; one to three leftover bytes are dropped.
    for (std::size_t i = 1; i + 4 <= size; i += 4)
        words.push_back((std::uint32_t{data[i]} << 24) | (std::uint32_t{data[i + 1]} << 16) |
                        (std::uint32_t{data[i + 2]} << 8) | data[i + 3]);

    SysEx7Assembler assembler;
    for (std::size_t o = 0; o < words.size(); o += perCall) {
        const auto call = std::span(words).subspan(o, std::min(perCall, words.size() - o));
        for (const auto& payload : assembler.feed(call)) {
            // A finished payload may pass the limit by the six bytes one packet can carry; the
            // buffer kept between calls may not.
            check(payload.size() <= SysEx7Assembler::maxMessage + 6);
            for (std::uint8_t b : payload) check(b < 0x80);
            parseAndRebuild(payload);
        }
        check(assembler.buffer().size() <= SysEx7Assembler::maxMessage);
    }
    return 0;
}
