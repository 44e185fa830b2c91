// MIDI input: every source of the machine is connected to one input port;
// what arrives is heard only through the show's MIDI aliases that this
// machine wires to the source and switches to receive. The MIDI system calls
// in on its own thread; the packets of one event list are copied there and
// handled together on the main thread.
#include "engine/MIDIInput.h"
#include "engine/ArrivalStamp.h"

#include <algorithm>
#include <cstdio>

namespace {


std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) {
        if (!out.empty()) out += " \u00B7 ";
        out += t;
    }
    return out;
}

} // namespace

void MIDIInput::setupMIDI() {
    midiSystem = platform::MidiSystem::shared();
    if (!midiSystem) return;
    if (midiSystem->missingReason()) {
        // Said once for the whole program, by whichever part finds it first.
        if (auto why = midiSystem->missingNoticeOnce()) addRow("\u2014", "system", *why);
        return;
    }
    const auto mainQueue = platform::DispatchQueue::main();
    const std::weak_ptr<void> alive = lifetime();

    auto madeClient = midiSystem->createClient("Parlane", [this, alive, mainQueue](platform::MidiNotice notice) {
        if (notice != platform::MidiNotice::setupChanged) return;
        mainQueue->async([this, alive] {
            if (alive.expired()) return;
            connectSources();
        });
    });
    if (!madeClient.ok()) {
        addRow("\u2014", "FAULT", "MIDI input unavailable \u2014 " + madeClient.status.reason);
        return;
    }
    client = madeClient.value;

    auto receive = [this, alive, mainQueue](const platform::MidiEventList& list, std::uint64_t connectionRef) {
        // Nothing here but copying: the words and each packet's own stamp
        // (the clock read once when a packet carries none), so the time the
        // main thread gets to it does not move the time it is matched at.
        const auto now = platform::monoNow();
        platform::MidiEventList kept;
        kept.reserve(list.size());
        for (const auto& packet : list) {
            if (packet.words.empty() || packet.words.size() > platform::maxPacketWords) continue;
            const bool unstamped = packet.timestamp == platform::MonoTime{};
            kept.push_back({unstamped ? now : packet.timestamp, packet.words});
        }
        const auto source = static_cast<platform::MidiEndpointRef>(connectionRef);
        mainQueue->async([this, alive, source, kept = std::move(kept)] {
            if (alive.expired()) return;
            for (const auto& packet : kept) {
                const auto arrival = ArrivalStamp::fromHostClock(packet.timestamp, platform::monoNow());
                handling(arrival, [&] { handle(packet.words, source); });
            }
        });
    };
    auto madePort = midiSystem->createInputPort(client, "in", std::move(receive));
    if (!madePort.ok()) {
        addRow("\u2014", "FAULT", "MIDI input unavailable \u2014 " + madePort.status.reason);
        return;
    }
    inPort = madePort.value;
    connectSources();
}

void MIDIInput::connectSources() {
    if (!midiSystem || inPort == 0) return;
    // The program's own virtual output is known by its endpoint, not by its
    // name: the name is fixed at launch and the show's setting may change.
    const platform::MidiEndpointRef own = midiOut ? midiOut->virtualSource() : 0;
    for (const auto source : midiSystem->sources()) {
        if (connected.count(source)) continue;
        const std::string name = endpointName(source);
        if (own != 0 && source == own) continue;
        // A failure is tried again at the next setup change.
        if (!midiSystem->connectSource(inPort, source, source).ok()) continue;
        connected.insert(source);
        addRow(name, "system", "MIDI source connected");
    }
    refreshHeader();
}

std::string MIDIInput::endpointName(platform::MidiEndpointRef endpoint) {
    if (auto it = sourceNames.find(endpoint); it != sourceNames.end()) return it->second;
    std::string name = "?";
    if (midiSystem) {
        if (auto shown = midiSystem->displayName(endpoint); shown && !shown->empty()) name = *shown;
    }
    sourceNames[endpoint] = name;
    return name;
}

std::optional<std::pair<MIDIAlias, MIDIBinding>> MIDIInput::midiAlias(const std::string& portName) const {
    for (const auto& alias : doc.settings.midiAliases) {
        auto it = machine.midiBindings.find(alias.name);
        if (it == machine.midiBindings.end()) continue;
        if (it->second.effInPort() == portName) return std::make_pair(alias, it->second);
    }
    return std::nullopt;
}

std::vector<MIDIInput::MIDICandidate> MIDIInput::midiCandidates(const std::string& portName) const {
    std::vector<MIDICandidate> out;
    for (const auto& alias : doc.settings.midiAliases) {
        auto it = machine.midiBindings.find(alias.name);
        if (it == machine.midiBindings.end() || !it->second.rx || it->second.effInPort() != portName) continue;
        out.push_back({alias, alias.name.empty() ? portName : alias.name});
    }
    return out;
}

void MIDIInput::handle(const std::vector<std::uint32_t>& words, platform::MidiEndpointRef source) {
    if (!doc.settings.effMidiInEnabled()) return;
    const std::string port = endpointName(source);

    // A port is deaf only when no alias wired to it receives; the first of
    // those that do speaks for the port (row source, program numbering).
    const auto candidates = midiCandidates(port);
    if (candidates.empty()) {
        if (midiDeafWarned.insert(port).second)
            addRow(port, "system", "no alias is receiving on this MIDI port (Settings \u2192 aliases)");
        return;
    }
    const MIDIAlias& portAlias = candidates.front().alias;
    const std::string rowSource = portAlias.name.empty() ? port : portAlias.name;

    // All SysEx of a packet comes before its channel messages.
    for (const auto& payload : assemblers[source].feed(words)) {
        if (payload.size() >= 5 && payload[0] == MSCCodec::universalRealTime && payload[2] == MSCCodec::mscSubID) {
            handleMSCPayload(payload, candidates);
            continue;
        }
        std::string message = "F0";
        for (std::size_t i = 0; i < payload.size() && i < 16; ++i) {
            char buf[4];
            std::snprintf(buf, sizeof buf, " %02X", payload[i]);
            message += buf;
        }
        if (payload.size() > 16) message += " \u2026";
        message += " F7 (" + std::to_string(payload.size() + 2) + " bytes)";
        addRow(rowSource, "SysEx", message);
    }

    // Results of every candidate, and each distinct triggered text once.
    struct Collected {
        std::vector<FireResult> results;
        std::vector<std::string> texts;
        void add(std::pair<std::vector<FireResult>, std::string> m) {
            results.insert(results.end(), m.first.begin(), m.first.end());
            if (!m.second.empty() && std::find(texts.begin(), texts.end(), m.second) == texts.end())
                texts.push_back(std::move(m.second));
        }
    };

    for (std::size_t i = 0; i < words.size();) {
        const std::uint32_t w = words[i];
        const std::uint32_t type = w >> 28;
        if (type != 2) {
            i += static_cast<std::size_t>(umpWordCount(type));
            continue;
        }
        ++i;
        const int status = static_cast<int>((w >> 20) & 0xF);
        const int channel = static_cast<int>((w >> 16) & 0xF) + 1;
        const int data1 = static_cast<int>((w >> 8) & 0x7F);
        const int data2 = static_cast<int>(w & 0x7F);
        const std::string ch = " \u00B7 ch " + std::to_string(channel);

        if (status == 0x8 || (status == 0x9 && data2 == 0)) {
            addRow(rowSource, "MIDI", "note off " + std::to_string(data1) + ch);
        } else if (status == 0x9) {
            const std::string message = "note on " + std::to_string(data1) + " vel " + std::to_string(data2) + ch;
            if (auto hit = remoteHit(remoteEvent::Note{data1, data2, channel})) {
                addRow(rowSource, "MIDI", message, remoteSwitchText(*hit));
                setEnabled(*hit);
                continue;
            }
            Collected all;
            for (const auto& c : candidates) all.add(matchesFor(inevent::MidiNote{data1, data2, channel, c.name}));
            addRow(rowSource, "MIDI", message, joined(all.texts),
                   Trigger(trigger::MidiNote{data1, std::int64_t{channel}, std::nullopt}));
            runMatches(all.results);
        } else if (status == 0xA) {
            const std::string message = "aftertouch " + std::to_string(data1) + " = " + std::to_string(data2) + ch;
            if (auto hit = remoteHit(remoteEvent::Aftertouch{data1, data2, channel})) {
                addRow(rowSource, "MIDI", message, remoteSwitchText(*hit));
                setEnabled(*hit);
                continue;
            }
            const std::string key = "at/" + rowSource + "/" + std::to_string(channel) + "/" + std::to_string(data1);
            const auto decision =
                logThrottle.decide(key, platform::monoNow(), false, LogThrottle::row(rowSource, "MIDI", message));
            if (decision.show) addRow(rowSource, "MIDI", message + LogThrottle::note(decision.stands));
        } else if (status == 0xB) {
            const std::string message = "CC " + std::to_string(data1) + " = " + std::to_string(data2) + ch;
            if (auto hit = remoteHit(remoteEvent::CC{data1, data2, channel})) {
                addRow(rowSource, "MIDI", message, remoteSwitchText(*hit));
                setEnabled(*hit);
                continue;
            }
            Collected all;
            for (const auto& c : candidates) all.add(matchesFor(inevent::MidiCC{data1, data2, channel, c.name}));
            const std::string triggered = joined(all.texts);
            const std::string key = "cc/" + rowSource + "/" + std::to_string(channel) + "/" + std::to_string(data1);
            const auto decision = logThrottle.decide(key, platform::monoNow(), !triggered.empty(),
                                                     LogThrottle::row(rowSource, "MIDI", message));
            if (decision.show)
                addRow(rowSource, "MIDI", message + LogThrottle::note(decision.stands), triggered,
                       Trigger(trigger::MidiCC{data1, std::int64_t{data2}, std::int64_t{channel}, std::nullopt}));
            // A held row still fires its cues.
            runMatches(all.results);
        } else if (status == 0xC) {
            // Each alias counts programs its own way; the row uses the port's.
            const int program = data1 + portAlias.effProgramOffset();
            const std::string message = "program change " + std::to_string(program) + ch;
            if (auto hit = remoteHit(remoteEvent::PC{program, channel})) {
                addRow(rowSource, "MIDI", message, remoteSwitchText(*hit));
                setEnabled(*hit);
                continue;
            }
            Collected all;
            for (const auto& c : candidates)
                all.add(matchesFor(
                    inevent::MidiProgram{data1 + c.alias.effProgramOffset(), channel, c.name}));
            addRow(rowSource, "MIDI", message, joined(all.texts),
                   Trigger(trigger::MidiProgram{program, std::int64_t{channel}, std::nullopt}));
            runMatches(all.results);
        }
        // Channel pressure, pitch bend and the rest make no row.
    }
}
