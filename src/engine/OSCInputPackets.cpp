// The one handler of every OSC packet the program receives, over UDP or TCP:
// records who sent it on which interface, unpacks bundles, answers status
// queries for the health beacon, switches the gate on the remote addresses,
// hands Eos cue events to the Eos handler and matches everything else
// against the cue table by its address.
#include "engine/OSCInput.h"

#include "devices/show/EosClient.h"
#include "engine/OSCAddressText.h"
#include "model/HostText.h"
#include "net/OSCPacket.h"

#include <utility>

namespace {

// A bundle inside this many others is still unpacked; one deeper is dropped,
// so a hostile packet cannot make us unpack without end.
constexpr int deepestBundle = 7;

constexpr std::string_view statusAddress = "/parlane/status";
const std::string statusUnanswered =
    " \u2014 not answered: status queries are answered at most " + std::to_string(StatusAnswers::perAsker) +
    " times a second per address and " + std::to_string(StatusAnswers::inAll) + " in all";

} // namespace

void OSCInput::handleOSCPacket(std::span<const std::uint8_t> packet, const std::string& host, std::uint16_t port,
                                  int depth, const std::string& iface, const OSCTCPListener::Reply& reply) {
    if (depth == 0) oscArrivals.record(iface, host, platform::monoNow());

    if (auto elements = OSCPacket::bundleViews(packet)) {
        if (depth > deepestBundle) return;
        if (depth > 0) {
            handleBundle(*elements, host, port, depth, iface, reply);
            return;
        }
        // The packet as received: it hands on at most oscMessagesPerPacket
        // messages, however many its bundles hold. A packet handled from
        // inside a handler keeps the count of the one around it.
        const int outerBudget = std::exchange(oscPacketBudget, oscMessagesPerPacket);
        const std::size_t outerLeftOut = std::exchange(oscPacketLeftOut, 0);
        handleBundle(*elements, host, port, depth, iface, reply);
        const std::size_t leftOut = std::exchange(oscPacketLeftOut, outerLeftOut);
        oscPacketBudget = outerBudget;
        if (leftOut > 0) sayLeftOut(host, iface, leftOut);
        return;
    }

    const auto address = OSCPacket::address(packet);
    if (!address) return;

    if (*address == statusAddress) {
        const auto now = rowClock();
        const std::string query =
            *address + " (status query from " + host + " over " + (reply ? "TCP" : "UDP") + ")";
        if (!statusAnswers.admit(host, now)) {
            // Unanswered queries share one folded row: their senders may be
            // forged by the thousand. A refusal tells a state: its latest
            // is always shown.
            const std::string message = query + statusUnanswered;
            const auto decision =
                logThrottle.decideState("status/unanswered", now, false, LogThrottle::row("osc-in", "OSC", message));
            if (decision.show) addRow("osc-in", "OSC", message + LogThrottle::note(decision.stands));
            return;
        }
        // Folded per asker and transport: a watcher that asks often gets a
        // row now and then with its count. An answer tells a state: its
        // latest is always shown, whatever else arrives.
        const auto decision = logThrottle.decideState("status/" + host + (reply ? "/tcp" : "/udp"), now, false,
                                                      LogThrottle::row("osc-in", "OSC", query));
        if (decision.show) addRow("osc-in", "OSC", query + LogThrottle::note(decision.stands));
        if (reply) {
            // The answer is written on the main queue, on the connection the
            // query came by; the reply does nothing once it has closed.
            beacon.payloadBytes([reply](std::vector<std::uint8_t> bytes) { reply(bytes); });
        } else {
            beacon.reply(host, port);
        }
        return;
    }

    const std::string enable = doc.settings.effRemoteEnableOSC();
    const std::string disable = doc.settings.effRemoteDisableOSC();
    if (*address == enable || *address == disable) {
        const bool on = *address == enable;
        // A switch is shown at once; the same address again while the gate
        // is already so is folded like any repeat, so a flood of it costs a
        // row or two a second.
        const std::string shown = OSCAddressText::quoted(*address);
        const auto decision = logThrottle.decide(OSCAddressText::throttleKey(*address), rowClock(), enabled != on,
                                                 LogThrottle::row("osc-in", "OSC", shown));
        if (decision.show)
            addRow("osc-in", "OSC", shown + LogThrottle::note(decision.stands),
                   std::string("\u25B6 remote ") + (on ? "enable" : "disable"));
        setEnabled(on);
        return;
    }

    bool plain = true;
    if (address->starts_with(EosCue::eventPrefix)) {
        const auto args = OSCPacket::arguments(packet).value_or(std::vector<OSCArg>{});
        if (auto event = EosCue::parse(*address, args)) {
            // The first console whose host's address part is the sender's.
            std::optional<std::string> consoleName;
            if (doc.settings.eosConsoles) {
                for (const auto& def : *doc.settings.eosConsoles) {
                    if (!def.host.empty() && ipOnly(def.host) == host) {
                        consoleName = def.name;
                        break;
                    }
                }
            }
            if (consoleName && eosClientConnected(*consoleName)) {
                if (eosDuplicateRouteNoted.insert(*consoleName).second) {
                    addRow(*consoleName, "system",
                           *consoleName +
                               " also sends its cues to OSC-in \u2014 Parlane's own connection already carries "
                               "them, so Eos cue triggers fire once and these are handled as plain OSC");
                }
            } else {
                auto fired = matchesFor(inevent::Osc{*address}).first;
                handleEosCue(*event, consoleName.value_or(std::string{}), fired);
                plain = false;
            }
        }
    }
    if (!plain) return;

    // The cues match the whole address; the row quotes a bounded part of it.
    auto [fired, triggered] = matchesFor(inevent::Osc{*address});
    const std::string shown = OSCAddressText::quoted(*address);
    const auto decision = logThrottle.decide(OSCAddressText::throttleKey(*address), rowClock(), !triggered.empty(),
                                             LogThrottle::row("osc-in", "OSC", shown), LogThrottle::window);
    if (decision.show) {
        std::optional<Trigger> offered;
        if (address->size() <= OSCAddressText::offeredBytes) offered = Trigger(trigger::OscAddress{*address});
        addRow("osc-in", "OSC", shown + LogThrottle::note(decision.stands), triggered, offered);
    }
    runMatches(fired);
}

void OSCInput::handleBundle(const std::vector<std::span<const std::uint8_t>>& elements, const std::string& host,
                            std::uint16_t port, int depth, const std::string& iface,
                            const OSCTCPListener::Reply& reply) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (oscPacketBudget <= 0) {
            oscPacketLeftOut += elements.size() - i;
            return;
        }
        // A message spends the packet's budget; a bundle spends it on the
        // messages it holds.
        if (!OSCPacket::isBundle(elements[i])) --oscPacketBudget;
        handleOSCPacket(elements[i], host, port, depth + 1, iface, reply);
    }
}

void OSCInput::sayLeftOut(const std::string& host, const std::string& iface, std::size_t leftOut) {
    if (const auto row = oscLeftOut.fold(logThrottle, iface, host, leftOut, rowClock())) addRow("osc-in", "OSC", *row);
}

// A console counts as connected while its own client is: its cue events
// then come over that connection, so the same events arriving as OSC are
// handled as plain OSC and fire nothing twice.
bool OSCInput::eosClientConnected(const std::string& console) const {
    const auto it = eosConsoles.find(console);
    return it != eosConsoles.end() && it->second && it->second->snapshot().state == EosClient::State::connected;
}

