// A HyperDeck's own texts (its fault, slot and slot status) as the status
// display reads them: a fault shown as itself never begins or ends with a
// blank or tab and is a piece of what the deck sent, and the time left
// always reads as a duration.
#include "devices/video/DeckMedia.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    std::int64_t seconds = 0;
    for (int i = 0; i < 8; ++i) seconds = static_cast<std::int64_t>(static_cast<std::uint64_t>(seconds) << 8 | data[i]);
    const std::string_view rest(reinterpret_cast<const char*>(data + 8), size - 8);
    const auto cut = rest.find('\0');
    const std::string fault(rest.substr(0, cut));
    const std::string status(cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1));

    const auto shown = DeckMedia::state(status, status, seconds, fault);
    check(shown.has_value());
    if (shown->level == DeckMedia::Level::fault && shown->text != "card error") {
        check(!shown->text.empty() && fault.find(shown->text) != std::string::npos);
        for (char edge : {shown->text.front(), shown->text.back()}) check(edge != ' ' && edge != '\t');
    }
    const auto time = DeckMedia::hoursMinutes(seconds);
    check(!time.empty() && time.back() == 'm');
    (void)DeckMedia::isNoMedia(rest);
    return 0;
}
