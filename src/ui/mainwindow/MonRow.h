#pragma once
// One row of the Monitor: everything received and sent, and every note the
// program makes about itself.
#include "model/Trigger.h"
#include "model/Uuid.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

struct MonRow {
    Uuid uid;
    std::string time;  // "HH:mm:ss.SSS"
    std::string source;
    std::string proto;
    std::string message;
    std::string triggered;
    std::optional<Trigger> suggestedTrigger;

    MonRow(std::string time, std::string source, std::string proto, std::string message, std::string triggered = {},
           std::optional<Trigger> suggestedTrigger = std::nullopt);
};

namespace MonitorText {

// The session-log text of a row (the date and time are put in front by the
// log): the protocol word padded or cut to six characters, a blank, the
// source, " — ", the message, and "  [triggered]" when something fired.
// Control characters in it are escaped, so outside text (an OSC address, a
// port name) can never forge a log line.
std::string logLine(const MonRow& row);

// The most bytes of one session-log line's text: the log keeps a row's
// whole text, the Monitor only its first maxFieldBytes of each field, yet a
// flood of huge datagrams must not fill the disk.
inline constexpr std::size_t maxLogTextBytes = 64 * 1024;

// The session-log text of a row made from these whole texts, as logLine()
// makes it, cut to maxLogTextBytes with "… (N bytes)".
std::string logLine(const std::string& proto, const std::string& source, const std::string& message,
                    const std::string& triggered);

// Control characters and line separators as visible escapes (\n, \r, \t,
// \xNN, \u009B, \u2028).
std::string escapeControls(const std::string& text);

// The most bytes of one text a row keeps: outside text (an OSC address, a
// port name) can be tens of kilobytes, and rows are kept, copied and drawn.
inline constexpr std::size_t maxFieldBytes = 1024;

// The text whole when it fits in limit bytes; else its first characters (cut
// at a character boundary) with "… (N bytes)", the whole size, within the
// limit.
std::string bounded(const std::string& text, std::size_t limit = maxFieldBytes);

}  // namespace MonitorText

namespace MonitorFilter {

// The protocol chips, in chip order, and the protocol words of inbound
// messages.
extern const char* const knownProtoChips[11];
extern const std::set<std::string> inboundProtos;

// The chip a row's protocol word belongs to. A word that is its own chip
// comes back as a view of `proto`: keep the word alive while the view is read.
std::string_view chipWord(std::string_view proto);

// Whether a row shows under the Monitor's filter.
bool rowPasses(const MonRow& row, bool mappedOnly, const std::set<std::string>& activeProtos,
               const std::string& filterText);

}  // namespace MonitorFilter
