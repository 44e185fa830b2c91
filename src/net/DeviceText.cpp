#include "net/DeviceText.h"

#include "net/Utf8Repair.h"
#include "platform/Text.h"

namespace DeviceText {

namespace {

// No character takes more than this many bytes once escaped ("\xNN" is 4,
// a code point at most 4; a cluster can take more, and is then cut short).
constexpr std::size_t kBytesPerChar = 8;

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string shown(std::string_view text, std::size_t limit) {
    // A long text is cut to a few times the limit in bytes first, at a code
    // point boundary, so a 256 KiB reply costs no more than a short one.
    const std::size_t roughCut = limit * kBytesPerChar + 1;
    bool cut = false;
    if (text.size() > roughCut) {
        std::size_t end = roughCut;
        while (end > 0 && continuationByte(text[end])) --end;
        text = text.substr(0, end);
        cut = true;
    }
    const std::string escaped = platform::text::escapeControls(utf8::repaired(text));
    if (platform::text::graphemeCount(escaped) > limit) {
        return platform::text::firstGraphemes(escaped, limit) + "\u2026";
    }
    return cut ? escaped + "\u2026" : escaped;
}

}  // namespace DeviceText
