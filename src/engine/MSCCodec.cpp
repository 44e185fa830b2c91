/*
 * Builds and reads MIDI Show Control messages as plain bytes, with no shared state and no sending.
 * Builders check their values, put a five-byte head in front of the command's own data, and wrap
 * the result with sysEx; a refused value gives a reason in place of bytes. Reading works on the
 * payload without the SysEx start and end bytes and accepts only GO and TIMED_GO.
 */
#include "engine/MSCCodec.h"

#include "net/Utf8Repair.h"

#include <array>

namespace MSCCodec {

namespace {

// The position gives the code: entry 0 is code 1 and entry 10 is 0x0B. Inserting or reordering a
// name would shift the codes of those after it.
constexpr std::array<std::string_view, 11> names = {
    "GO", "STOP", "RESUME", "TIMED_GO", "LOAD", "SET", "FIRE", "ALL_OFF", "RESTORE", "RESET", "GO_OFF",
};

struct Named {
    std::string_view name;
    std::uint8_t code;
};
// These commands are complete with the head alone. GO and FIRE carry further data and have their
// own builders, so their names are not found here.
constexpr std::array<Named, 6> sentByName = {{
    {"STOP", 0x02}, {"RESUME", 0x03}, {"ALL_OFF", 0x08}, {"RESTORE", 0x09}, {"RESET", 0x0A}, {"GO_OFF", 0x0B},
}};

// The view borrows the bytes, so it must not outlive the payload; the parser copies what it keeps.
std::string_view asText(std::span<const std::uint8_t> b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// A device ID, format or macro is one SysEx data byte; a value with the top
// bit set would be read by every receiver as a status byte and break the
// message, so it is refused rather than cut to 7 bits.
std::string dataByteProblem(std::string_view what, int value) {
    if (value >= 0 && value <= 0x7F) return {};
    return "not sent — MSC " + std::string(what) + " " + std::to_string(value) + " is outside 0–127";
}

// An empty text means both values fit. The device ID is tested first, so it is the one named when
// both are wrong.
std::string addressProblem(int deviceID, int commandFormat) {
    if (auto p = dataByteProblem("device ID", deviceID); !p.empty()) return p;
    return dataByteProblem("command format", commandFormat);
}

Built refused(std::string reason) { return Built{{}, std::move(reason)}; }

// The casts cut silently, so each builder must run addressProblem before calling this.
Bytes head(int deviceID, int commandFormat, std::uint8_t command) {
    return {universalRealTime, static_cast<std::uint8_t>(deviceID), mscSubID,
            static_cast<std::uint8_t>(commandFormat), command};
}

} // namespace

std::optional<std::string_view> commandName(int code) {
    // Code 0 has to be refused as well, because code - 1 would otherwise index before the table.
    if (code < 1 || code > static_cast<int>(names.size())) return std::nullopt;
    return names[static_cast<std::size_t>(code - 1)];
}

std::optional<std::uint8_t> namedCommandCode(std::string_view name) {
    for (const auto& n : sentByName)
        if (n.name == name) return n.code;
    return std::nullopt;
}

// Empty text passes, so a GO without a cue number can be both read and built.
bool isCueField(std::string_view text) {
    for (char c : text)
        if (c != '.' && (c < '0' || c > '9')) return false;
    return true;
}

std::optional<MSCGo> parseMSCGo(std::span<const std::uint8_t> payload) {
    if (payload.size() < 5 || payload[0] != universalRealTime || payload[2] != mscSubID) return std::nullopt;
    const std::uint8_t command = payload[4];
    std::size_t fields;
    if (command == go) {
        fields = 5;
    } else if (command == timedGo) {
        // Five head bytes and five time bytes must be present before subspan may start at 10.
        if (payload.size() < 10) return std::nullopt;
        fields = 10;  // after hours, minutes, seconds, frames, fractional frames
    } else {
        return std::nullopt;
    }

    // Cue number, list and path are separated by 00 bytes; an empty field still counts.
    const auto rest = payload.subspan(fields);
    // For the bytes 31 32 00 33 00 the number ends at index 2, giving "12", and the list is the
    // one byte at index 3, giving "3". A last field without its 00 ends with the payload.
    std::size_t firstEnd = 0;
    while (firstEnd < rest.size() && rest[firstEnd] != 0) ++firstEnd;
    const auto number = rest.first(firstEnd);
    if (!isCueField(asText(number))) return std::nullopt;

    MSCGo out;
    out.deviceID = payload[1];
    out.commandFormat = payload[3];
    out.command = command;
    out.cueNumber = std::string(asText(number));
    if (firstEnd < rest.size()) {
        std::size_t listEnd = firstEnd + 1;
        while (listEnd < rest.size() && rest[listEnd] != 0) ++listEnd;
        const auto list = rest.subspan(firstEnd + 1, listEnd - firstEnd - 1);
        // An empty list field leaves cueList unset, the same as no list. The list may hold more
        // than digits and dots, hence the repair to valid UTF-8. Whatever follows it, such as a
        // path, is not read.
        if (!list.empty()) out.cueList = utf8::repaired(asText(list));
    }
    return out;
}

std::optional<Bytes> mscASCIIField(std::string_view text) {
    if (!isCueField(text)) return std::nullopt;
    // Digits and dots are single ASCII bytes below 0x80, so a plain copy already gives valid SysEx
    // data.
    return Bytes(text.begin(), text.end());
}

Built mscGoPayload(int deviceID, int commandFormat, std::string_view cue,
                   const std::optional<std::string>& list) {
    if (auto p = addressProblem(deviceID, commandFormat); !p.empty()) return refused(std::move(p));
    const auto cueField = mscASCIIField(cue);
    if (!cueField) return refused("not sent — MSC cue '" + std::string(cue) + "' must be digits and dots");
    std::optional<Bytes> listField;
    if (list) {
        listField = mscASCIIField(*list);
        if (!listField) return refused("not sent — MSC cue list '" + *list + "' must be digits and dots");
    }

    // Cue "12.5" in list "3" adds 31 32 2E 35 00 33 00 after the head. An empty list string still
    // adds its own 00, while an absent one adds nothing.
    Built out{head(deviceID, commandFormat, go), {}};
    out.bytes.insert(out.bytes.end(), cueField->begin(), cueField->end());
    out.bytes.push_back(0);
    if (listField) {
        out.bytes.insert(out.bytes.end(), listField->begin(), listField->end());
        out.bytes.push_back(0);
    }
    // Cutting the fields to fit would GO a different cue; refuse instead.
    if (out.bytes.size() > maxPayload)
        return refused("not sent — MSC cue and list are too long for one MSC message (128 bytes at most)");
    return out;
}

Built goMessage(int deviceID, int commandFormat, std::string_view cue,
                const std::optional<std::string>& list) {
    Built b = mscGoPayload(deviceID, commandFormat, cue, list);
    // Only a good payload is wrapped; framing a refused one would give it bytes that look like a
    // message.
    if (b.ok()) b.bytes = sysEx(b.bytes);
    return b;
}

Built commandMessage(std::string_view name, int deviceID, int commandFormat) {
    const auto code = namedCommandCode(name);
    if (!code) return refused("unknown MSC command");
    if (auto p = addressProblem(deviceID, commandFormat); !p.empty()) return refused(std::move(p));
    return Built{sysEx(head(deviceID, commandFormat, *code)), {}};
}

// The macro is a single byte after the head, without a closing 00, so the framed message is eight
// bytes long.
Built fireMessage(int macro, int deviceID, int commandFormat) {
    if (auto p = addressProblem(deviceID, commandFormat); !p.empty()) return refused(std::move(p));
    if (auto p = dataByteProblem("macro", macro); !p.empty()) return refused(std::move(p));
    Bytes payload = head(deviceID, commandFormat, fire);
    payload.push_back(static_cast<std::uint8_t>(macro));
    return Built{sysEx(payload), {}};
}

// The payload is copied as it stands, so callers must have made sure that its bytes are below
// 0x80; the two extra bytes reserved are for the start and end marks.
Bytes sysEx(std::span<const std::uint8_t> payload) {
    Bytes out;
    out.reserve(payload.size() + 2);
    out.push_back(sysExStart);
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(sysExEnd);
    return out;
}

} // namespace MSCCodec
