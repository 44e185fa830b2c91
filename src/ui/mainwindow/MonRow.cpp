#include "ui/mainwindow/MonRow.h"

#include "platform/Text.h"

#include <algorithm>

MonRow::MonRow(std::string time, std::string source, std::string proto, std::string message, std::string triggered,
               std::optional<Trigger> suggestedTrigger)
    : uid(Uuid::random()),
      time(std::move(time)),
      source(std::move(source)),
      proto(std::move(proto)),
      message(std::move(message)),
      triggered(std::move(triggered)),
      suggestedTrigger(std::move(suggestedTrigger)) {}

namespace MonitorText {

std::string escapeControls(const std::string& text) { return platform::text::escapeControls(text); }

std::string bounded(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    const std::string tail = "\u2026 (" + std::to_string(text.size()) + " bytes)";
    std::size_t cut = limit > tail.size() ? limit - tail.size() : 0;
    // Back to the start of a character: never inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + tail;
}

namespace {
// Nothing in the line that escapeControls would change: no control
// character (C0, DEL, or U+0080 to U+009F), and neither U+2028 nor U+2029,
// which end lines too.
bool plainLine(std::string_view line) {
    const auto at = [&](std::size_t i) { return i < line.size() ? static_cast<unsigned char>(line[i]) : 0u; };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned c = at(i);
        if (c < 0x20 || c == 0x7F) return false;
        if (c == 0xC2 && at(i + 1) >= 0x80 && at(i + 1) <= 0x9F) return false;
        if (c == 0xE2 && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9)) return false;
    }
    return true;
}
}  // namespace

std::string logLine(const MonRow& row) { return logLine(row.proto, row.source, row.message, row.triggered); }

std::string logLine(const std::string& proto, const std::string& source, const std::string& message,
                    const std::string& triggered) {
    // Six characters, not six bytes.
    namespace text = platform::text;
    // A word of printable ASCII (every row the program makes itself) has a
    // character per byte.
    const bool ascii = std::all_of(proto.begin(), proto.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    auto count = ascii ? proto.size() : text::graphemeCount(proto);
    std::string line = count > 6 ? (ascii ? proto.substr(0, 6) : text::firstGraphemes(proto, 6)) : proto;
    if (count < 6) line.append(6 - count, ' ');
    // Made in one buffer: a fade logs thousands of rows a second.
    line.reserve(line.size() + source.size() + message.size() + triggered.size() + 12);
    line += ' ';
    line += source;
    line += " \u2014 ";
    line += message;
    if (!triggered.empty()) {
        line += "  [";
        line += triggered;
        line += ']';
    }
    // Escaped first, then cut (between characters): what reaches the disk
    // is never more than the bound.
    if (!plainLine(line)) line = escapeControls(line);
    return line.size() <= maxLogTextBytes ? line : bounded(line, maxLogTextBytes);
}

}  // namespace MonitorText

namespace MonitorFilter {

const char* const knownProtoChips[11] = {"MSC", "MIDI", "OSC",  "DMX",   "RULE", "SEND",
                                         "VH",  "GAL",  "GPIO", "FAULT", "SYS"};
const std::set<std::string> inboundProtos = {"MSC", "MIDI", "SysEx", "OSC", "VH", "ART", "SACN", "EOS", "GPIO"};

std::string_view chipWord(std::string_view proto) {
    if (proto == "system") return "SYS";
    if (proto == "SysEx") return "MIDI";
    if (proto == "ART" || proto == "SACN") return "DMX";
    return proto;
}

namespace {
bool isChip(std::string_view word) {
    for (const char* c : knownProtoChips)
        if (word == c) return true;
    return false;
}
}  // namespace

bool rowPasses(const MonRow& row, bool mappedOnly, const std::set<std::string>& activeProtos,
               const std::string& filterText) {
    if (mappedOnly && inboundProtos.count(row.proto) && row.triggered.empty()) return false;

    // With no chip on, every protocol shows: the chip is read only when one is.
    if (!activeProtos.empty()) {
        const std::string_view chip = chipWord(row.proto);
        if (isChip(chip) && !activeProtos.count(std::string(chip))) {
            const bool ruleShowsIt = !row.triggered.empty() && activeProtos.count("RULE");
            if (!ruleShowsIt) return false;
        }
    }

    if (filterText.empty()) return true;
    namespace text = platform::text;
    auto needle = text::lowercase(filterText);
    for (const std::string* field : {&row.message, &row.source, &row.proto, &row.triggered}) {
        if (text::lowercase(*field).find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace MonitorFilter
