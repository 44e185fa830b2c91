// MIDI Show Control reception: which alias an MSC message is for, and then
// a cue GO (remote gate first, then the cue table) or a report. Every
// message gets exactly one "MSC" row saying what happened to it. Main
// thread, inside the MIDI handler.
#include "engine/MIDIInput.h"
#include "model/MSCAddress.h"

#include <cstdio>

namespace {

std::string commandText(int code) {
    if (auto name = MSCCodec::commandName(code)) return std::string(*name);
    char buf[16];
    std::snprintf(buf, sizeof buf, "cmd 0x%02X", code & 0xFF);
    return buf;
}

std::string goText(const MSCGo& go) {
    std::string text = "GO cue " + go.cueNumber;
    if (go.cueList) text += " \u00B7 list " + *go.cueList;
    return text;
}

std::string addressText(int dev, int fmt) {
    return " \u00B7 dev " + std::to_string(dev) + " \u00B7 fmt " + MSCAddress::formatText(fmt);
}

// What an alias hears, for the row of a message no alias took.
std::string hearingText(const MIDIAlias& alias) {
    std::string text = "hears dev ";
    text += alias.mscRxDeviceIDs ? MSCAddress::idsText(alias.mscRxDeviceIDs) : "any";
    text += " \u00B7 fmt ";
    if (!alias.mscRxFormats) {
        text += "any";
    } else {
        std::string formats;
        for (int f : *alias.mscRxFormats) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02X", f);
            if (!formats.empty()) formats += ", ";
            formats += buf;
        }
        text += formats;
    }
    return text;
}

std::string remoteText(bool enable) { return std::string("\u25B6 remote ") + (enable ? "enable" : "disable"); }

} // namespace

void MIDIInput::handleMSCPayload(const std::vector<std::uint8_t>& payload,
                                   const std::vector<MIDICandidate>& candidates) {
    if (candidates.empty() || payload.size() < 5) return;
    if (payload[0] != MSCCodec::universalRealTime || payload[2] != MSCCodec::mscSubID) return;
    const int dev = payload[1];
    const int fmt = payload[3];
    const int cmd = payload[4];
    const auto go = MSCCodec::parseMSCGo(payload);
    const std::string& firstName = candidates.front().name;

    // Format and command 00 are kept for extensions this program does not speak.
    if (fmt == 0 || cmd == 0) {
        addRow(firstName, "MSC", "MSC extension (00) \u00B7 dev " + std::to_string(dev) + " \u2014 not supported, ignored");
        return;
    }

    for (const auto& c : candidates) {
        if (!MSCAddress::accepts(c.alias.mscRxDeviceIDs, dev) || !MSCAddress::accepts(c.alias.mscRxFormats, fmt))
            continue;
        // Only the first alias that hears the message handles it.
        if (go) {
            handleMSCGo(*go, c.name);
            return;
        }
        const std::string name = commandText(cmd);
        const std::string message = name + addressText(dev, fmt);
        if (auto hit = remoteHit(remoteEvent::MscCmd{name})) {
            addRow(c.name, "MSC", message, remoteText(*hit));
            setEnabled(*hit);
        } else {
            addRow(c.name, "MSC", message);
        }
        return;
    }

    std::string names;
    std::string hears;
    for (const auto& c : candidates) {
        if (!names.empty()) {
            names += " or ";
            hears += "; ";
        }
        names += c.name;
        hears += candidates.size() == 1 ? hearingText(c.alias) : c.name + " " + hearingText(c.alias);
    }
    const std::string description = go ? goText(*go) : commandText(cmd);
    addRow(firstName, "MSC", description + addressText(dev, fmt) + " \u2014 not for " + names + " (" + hears + ")");
}

void MIDIInput::handleMSCGo(const MSCGo& go, const std::string& device) {
    // A TIMED_GO is reported and matched as a GO; its time is not used.
    const std::string message = goText(go) + addressText(go.deviceID, go.commandFormat);
    if (auto hit = remoteHit(remoteEvent::MscGo{go.cueNumber, go.cueList})) {
        addRow(device, "MSC", message, remoteText(*hit));
        setEnabled(*hit);
        return;
    }
    auto [results, triggered] =
        matchesFor(inevent::Msc{go.cueNumber, device, go.cueList, std::int64_t{go.deviceID}});
    addRow(device, "MSC", message, triggered,
           Trigger(trigger::MscExact{go.cueNumber, std::nullopt, go.cueList, std::int64_t{go.deviceID}}));
    runMatches(results);
}
