/*
 * Moves the OSC and MIDI input settings between a Settings and plain control state. The
 * constructor sets the captions, tips and popup items; fill() overwrites the values from the
 * settings, and read() stores them back and reports a refused port. The framing popup is tied to
 * framingWords by position, so the items set here and that array must keep the same order and
 * length.
 */
#include "ui/settings/ListenSectionUI.h"

#include "ui/settings/EntryRefusal.h"
#include "ui/settings/SettingsText.h"

#include <algorithm>

ListenSectionUI::ListenSectionUI() {
    oscIn = {"listen for OSC on port", "receive OSC \u2014 off: no OSC is heard at all"};
    port.text = "57130";
    port.tooltip =
        "UDP port Parlane listens on for OSC (QLab-style senders default to 53000 \u2014 point them here instead)";
    port.width = 80;
    port.shown = true;
    tcp = {"and over TCP",
           "also accept OSC over TCP on the same port, however the sender separates its messages. UDP is the usual "
           "way; QLab can send either",
           true};
    framing.items = {"framing: auto", "SLIP", "length-prefixed", "unframed"};
    framing.selected = 0;
    framing.shown = true;
    framing.tooltip =
        "how messages are separated on a TCP stream. Auto reads it from the first bytes and the log says what it "
        "chose; pick one only if a sender defeats the guess";
    midiIn = {"listen for MIDI (MSC + notes / CC / PC)",
              "off: no MIDI is heard at all \u2014 no rows, no triggers, and MIDI remote enable/disable goes deaf too",
              true};
}

void ListenSectionUI::fill(const Settings& s) {
    oscIn.on = s.oscInEnabled;
    port.text = std::to_string(s.oscInPort);
    tcp.on = s.effOscInTCP();
    // A stored word that is not in the table shows as item 0, so a read() with that item still
    // selected replaces it with "auto".
    const std::string word = s.effOscInTCPFraming();
    const auto at = std::find(framingWords.begin(), framingWords.end(), word);
    framing.selected = at == framingWords.end() ? 0 : int(at - framingWords.begin());
    framingEnabled = s.effOscInTCP();
    midiIn.on = s.effMidiInEnabled();
}

std::optional<std::string> ListenSectionUI::read(Settings& s) {
    std::optional<std::string> fault;
    s.midiInEnabled = midiIn.on;
    s.oscInEnabled = oscIn.on;
    if (const auto p = SettingsText::port(port.text)) s.oscInPort = *p;
    else if (!port.text.empty()) fault = EntryRefusal::portFault(port.text, "OSC-in", int(s.oscInPort));
    port.text = std::to_string(s.oscInPort);
    s.oscInTCP = tcp.on;
    // A popup with nothing selected gives -1, which the clamp turns into 0; an index past the end
    // becomes 3, so the lookup stays inside the array.
    const int index = std::clamp(framing.selected, 0, int(framingWords.size()) - 1);
    s.oscInTCPFraming = std::string(framingWords[std::size_t(index)]);
    return fault;
}
