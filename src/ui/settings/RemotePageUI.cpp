/*
 * Holds the state of the remote-control settings and converts it to and from Settings, without
 * widgets. fill() loads the controls from the settings and read() writes them back, tidying the
 * address texts and putting back a refused DMX line. The DMX line is judged by readRemoteDMX,
 * which changes nothing itself: it returns the remote to store and, on a refusal, a message.
 * Between the two calls refreshApplyState compares the typed addresses with the stored ones.
 */
#include "ui/settings/RemotePageUI.h"

#include "model/DMXNet.h"
#include "ui/editor/FieldReading.h"

namespace {

// The universes each network numbers, as the DMX receiver reports them.
struct UniverseRange {
    std::int64_t low, high;
};
// Both ends are included. Universe 0 is therefore read for Art-Net and refused for sACN.
UniverseRange universeRange(bool sacn) { return sacn ? UniverseRange{1, 63999} : UniverseRange{0, 32767}; }

// Gives the end of the sentence "The DMX remote stays …", so it has to read on from there: "off",
// or "on", the protocol, "universe 3 channel 12".
std::string describe(const std::optional<RemoteDMX>& r) {
    if (!r) return "off";
    return "on " + std::string(DMXNet::protocolName(r->net)) + " universe " + std::to_string(r->universe) +
           " channel " + std::to_string(r->channel);
}

}  // namespace

RemotePageUI::RemotePageUI() {
    for (auto* f : {&enableOSCField, &disableOSCField}) {
        const std::string& a = f == &enableOSCField ? RemoteAddresses::enable : RemoteAddresses::disable;
        f->placeholder = a;
        f->tooltip = "OSC address for remote control: " + a;
        f->shown = true;
    }
    dmxNetPopup.items = {"Art-Net", "sACN"};
    dmxNetPopup.selected = 0;
    dmxNetPopup.shown = true;
    dmxNetPopup.tooltip = "which DMX network the remote channel is read from: Art-Net or sACN";
    dmxUniField.placeholder = "universe";
    dmxUniField.tooltip = "leave empty to turn the DMX remote off";
    dmxChField.placeholder = "channel";
    dmxChField.tooltip = "level \u2265 128 enables, < 128 disables \u2014 a console fader as the master switch. Empty = off";
    dmxUniField.shown = dmxChField.shown = true;
}

std::string RemotePageUI::effectiveAddress(const std::string& text, const std::string& fallback) {
    std::string t = FieldReading::trimmed(text);
    return t.empty() ? fallback : t;
}

void RemotePageUI::fill(const Settings& s) {
    enableRow.load(s.remoteEnableMIDI);
    disableRow.load(s.remoteDisableMIDI);
    showDMX(s.remoteDMX);
    enableOSCField.text = s.remoteEnableOSC.value_or(RemoteAddresses::enable);
    disableOSCField.text = s.remoteDisableOSC.value_or(RemoteAddresses::disable);
    // Comes last because it compares the address texts set just above.
    refreshApplyState(s);
}

void RemotePageUI::showDMX(const std::optional<RemoteDMX>& r) {
    // The stored net is compared by what it means, so "SACN" shows sACN.
    dmxNetPopup.selected = r && DMXNet::isSACN(r->net) ? 1 : 0;
    dmxUniField.text = r ? std::to_string(r->universe) : "";
    dmxChField.text = r ? std::to_string(r->channel) : "";
}

// Compares what a field stands for, not its raw text. With no stored address, an emptied field and
// the typed default both count as unchanged, and a blank added at the end does not light Apply.
void RemotePageUI::refreshApplyState(const Settings& s) {
    applyEnabled =
        effectiveAddress(enableOSCField.text, RemoteAddresses::enable) !=
            s.remoteEnableOSC.value_or(RemoteAddresses::enable) ||
        effectiveAddress(disableOSCField.text, RemoteAddresses::disable) !=
            s.remoteDisableOSC.value_or(RemoteAddresses::disable);
}

std::vector<std::string> RemotePageUI::read(Settings& s) {
    std::vector<std::string> faults;
    s.remoteEnableMIDI = enableRow.trigger();
    s.remoteDisableMIDI = disableRow.trigger();
    // s.remoteDMX goes in as the stored remote and comes back on a refusal, so the result can be
    // assigned without a test.
    auto dmx = readRemoteDMX(dmxNetPopup.selected, dmxUniField.text, dmxChField.text, s.remoteDMX);
    s.remoteDMX = dmx.remote;
    if (dmx.fault) {
        faults.push_back(*dmx.fault);
        // Only a refusal rewrites the line. When one field was emptied to turn the remote off, the
        // text in the other stays.
        showDMX(s.remoteDMX);
    }
    // A blank text becomes an unset setting, not an empty address, so that value_or finds the
    // default below.
    const auto address = [](const std::string& text) -> std::optional<std::string> {
        std::string t = FieldReading::trimmed(text);
        if (t.empty()) return std::nullopt;
        return t;
    };
    s.remoteEnableOSC = address(enableOSCField.text);
    s.remoteDisableOSC = address(disableOSCField.text);
    // Each field shows the address it now stands for: blanks gone, and an
    // emptied field the default that answers in its place.
    enableOSCField.text = s.remoteEnableOSC.value_or(RemoteAddresses::enable);
    disableOSCField.text = s.remoteDisableOSC.value_or(RemoteAddresses::disable);
    return faults;
}

// The universe is checked before the channel and the first failure returns, so there is one
// message at most, even when both are wrong.
RemoteDMXRead readRemoteDMX(int netIndex, const std::string& uniText, const std::string& chText,
                            const std::optional<RemoteDMX>& stored) {
    const std::string uni = FieldReading::trimmed(uniText);
    const std::string ch = FieldReading::trimmed(chText);
    // Stands before the range tests: a universe of "abc" with an empty channel turns the remote
    // off and gives no fault.
    if (uni.empty() || ch.empty()) return {std::nullopt, std::nullopt};
    // Index 1 has to stay sACN in the popup's items and in showDMX as well. Any other index, -1
    // included, reads as Art-Net.
    const bool sacn = netIndex == 1;
    const std::string protocol = sacn ? "sACN" : "Art-Net";
    const auto range = universeRange(sacn);
    const auto refuse = [&](const std::string& why) {
        return RemoteDMXRead{stored, why + " The DMX remote stays " + describe(stored) + "."};
    };
    const auto u = FieldReading::wholeNumber(uni);
    if (!u || *u < range.low || *u > range.high)
        return refuse("\u201c" + uni + "\u201d is not a " + protocol + " universe \u2014 use " +
                      std::to_string(range.low) + "\u2013" + std::to_string(range.high) + ".");
    const auto c = FieldReading::wholeNumber(ch);
    if (!c || *c < 1 || *c > 512)
        return refuse("\u201c" + ch + "\u201d is not a DMX channel \u2014 use 1\u2013512.");
    RemoteDMX r;
    // A stored net that already means the chosen network is kept as written.
    r.net = stored && DMXNet::isSACN(stored->net) == sacn ? stored->net : std::string(sacn ? DMXNet::sacn : DMXNet::artnet);
    r.universe = *u;
    r.channel = *c;
    return {r, std::nullopt};
}
