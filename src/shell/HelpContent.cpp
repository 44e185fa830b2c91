/*
 * Holds the quick reference as one flat, ordered list that is built once and then shared by its
 * callers. Three small helpers make the entries, so the kind and the address of an entry cannot
 * disagree. A paragraph belongs to the heading above it by position alone, which makes the order
 * of the list part of its meaning. Titles are stored as written, and shownTitle makes the capitals
 * separately, leaving the stored list untouched.
 */
#include "shell/HelpContent.h"

#include <algorithm>

namespace HelpContent {

namespace {

// The braces fill Item in the order its fields are declared: kind, text, address. Reordering the
// two strings in the struct would still compile, but would put titles where addresses belong. The
// title is taken by value and moved on, so the string made from the literal is not copied again
// here.
Item helpHeading(std::string title) { return {Kind::heading, std::move(title), {}}; }
// The empty last field keeps the rule that a heading or paragraph carries no address; only
// helpLink sets one. Paragraph text is stored exactly as given, without wrapping or trimming.
Item helpBody(std::string text) { return {Kind::body, std::move(text), {}}; }
// Title and address are both plain strings, so the compiler does not notice if a caller swaps
// them. The title comes first, as in the entries at the end of the list.
Item helpLink(std::string title, std::string address) {
    return {Kind::reference, std::move(title), std::move(address)};
}

}  // namespace

const std::vector<Item>& items() {
    // What each paragraph says is what this program does, in the names its
    // window shows (Pause, Mapped, Test Mode) and with this computer's keys.
    static const std::vector<Item> all{
        helpHeading("Parlane"),
        helpBody("Parlane listens for show control, matches what it hears against your cues and sends what you told it "
                 "to send, nothing else. Everything about the show lives in the .parlane document."),

        helpHeading("The gate"),
        helpBody(
            "ENABLED / DISABLED at the top right is the master gate; Ctrl+E and Shift+Ctrl+E switch it from anywhere "
            "in the window. While DISABLED a red border frames the window, listening and logging go on and no trigger "
            "sends anything; a Recall button and a Test Mode \u25B6 still send."),
        helpBody(
            "Pause, at the bottom right of the Monitor, only holds the log still for reading; messages keep arriving "
            "and nothing is lost."),
        helpBody(
            "Remote enable and disable (Settings \u2192 remote) work outside the gate, also while DISABLED: from a "
            "desk by MIDI/MSC, OSC or a DMX channel, where a level of 128 or more means enabled."),

        helpHeading("Monitor"),
        helpBody("Every message in and out is one line, with what it fired on the same line. The pane at the top holds "
                 "the last message of each protocol (MSC, MIDI, OSC, DMX, VH) and flashes for 3 s."),
        helpBody("Filters: one chip per protocol; All turns every chip on; RX\u00B7TX shows traffic only (in, out and "
                 "FAULTs, no device chatter); Mapped shows only messages that fired a cue; find\u2026 searches source, "
                 "message, protocol and cue names; Clear empties the find and turns every chip back on."),
        helpBody("Right-click a message and choose Create cue from this message: the new cue arrives switched off."),
        helpBody(
            "The log follows the newest rows. Scroll away and it stays where you are reading; it follows again once "
            "you are back at the newest end, or 12 s after your last scroll. Pause at the bottom right holds it "
            "still whatever happens, and Now \u2913 lets it run again at the newest row."),
        helpBody("note, under the log: typed text and Enter add your own line to the show log, an empty Enter adds a "
                 "timestamp mark, and with a row selected the note goes in after that row."),

        helpHeading("Cues"),
        helpBody("One trigger fires many actions, sent in order; each action carries its own delay. A delayed sequence "
                 "sweeps the row's highlight from left to right as it plays, then fades."),
        helpBody("Clicking a group header folds the group away; a cue firing inside a folded group flashes the header. "
                 "Duplicate copies the selected cue, and the copy arrives switched off."),
        helpBody("Test Mode fires any entry by hand with its \u25B6, whatever the gate; its sends are real."),
        helpBody(
            "The triggers: MSC cue (an exact text match, so 1 and 1.0 differ), MSC range (decimal; once on entry or "
            "on every cue; exit actions fire on leaving), MIDI note, program change and control change, OSC address, "
            "DMX level, Eos cue, Videohub route change (optionally only changes this program did not command), GPIO "
            "input (contact closed or open, after its debounce; when met or when unmet), and manual."),

        helpHeading("MIDI devices"),
        helpBody("The wire counts programs 0\u2013127 while many manuals count 1\u2013128. A MIDI alias under Settings "
                 "\u2192 aliases (its name, the ports it is wired to on this computer, PC 0\u2013127 or PC 1\u2013128) "
                 "makes Parlane use that device's numbering everywhere (the log, program-change triggers and remote "
                 "control) and show the alias's name as the source."),

        helpHeading("Settings"),
        helpBody(
            "network: which interfaces Parlane may hear and send on. listen: OSC input and its port, and MIDI. "
            "aliases: the destinations and devices cues aim at (OSC destinations, MIDI and DMX aliases, Videohubs, "
            "HyperDecks, GALAXYs, GPIO boxes and the other devices). remote: enable and disable from a desk, outside "
            "the gate. show: start enabled, the Watchkeep beacon, automatic backups, DMX timeouts, debounce, and "
            "this computer's launch settings."),

        helpHeading("Backups"),
        helpBody(
            "When switched on (Settings \u2192 show), changes are copied into a folder named after the document with "
            "\" backups\" appended, beside the document, at most once a minute; the oldest copies beyond the keep "
            "count (50 unless set) are deleted; a failed backup shows as a FAULT."),

        helpHeading("Making Art-Net & sACN work at the venue"),
        helpBody(
            "Both carry DMX over the network. When a console offers both, prefer sACN (ANSI E1.31), which ETC Eos, "
            "grandMA3 and Hog consoles speak; Art-Net is the older fallback."),
        helpBody("1 \u00B7 CONSOLE  Switch on the console's output for the universes you need. Consoles usually number "
                 "sACN universes from 1 and Art-Net universes from 0, and Parlane matches the numbers on the wire: a "
                 "trigger that never fires should first be tried on the neighbouring universe number."),
        helpBody(
            "2 \u00B7 NETWORK  Be on the same LAN or VLAN as the console's DMX port. On a network that is only "
            "listened to, switch that interface's TX chips off under Settings \u2192 network. Give this computer a "
            "static address where there is no DHCP."),
        helpBody(
            "3 \u00B7 SACN  Nothing to configure: Parlane joins exactly the universes its triggers name. On a managed "
            "switch, IGMP snooping without a querier stops levels arriving."),
        helpBody("4 \u00B7 ART-NET  Broadcast arrives by itself; a console that unicasts must be pointed at this "
                 "computer's address on that interface."),
        helpBody(
            "5 \u00B7 PROVE IT  Make a DMX level trigger and watch the Monitor: a row such as \"sACN universe 1 on "
            "eth0: first frame\" shows that traffic arrives; frames without a fire mean the universe or channel "
            "number is off by one. The pane's DMX line shows the last watched change."),
        helpBody("6 \u00B7 PRIORITY  sACN priority runs 0\u2013200 and the higher wins. Parlane sends at 100 unless "
                 "changed; sources above 200 are ignored as invalid."),

        helpHeading("DMX (Art-Net / sACN)"),
        helpBody(
            "Listening follows the cue table: only universes named by a trigger are joined. A DMX level trigger fires "
            "once as the level enters its range and arms again when it leaves; exit actions fire on the way out. "
            "Fader movement is sampled in the log, but a message that fired is always logged."),
        helpBody(
            "DMX set actions make Parlane a source of full-universe frames, refreshed automatically; sACN carries the "
            "configured priority and ends its streams cleanly at quit. Art-Net universes are usually numbered from 0 "
            "on consoles and sACN from 1."),

        helpHeading("Network"),
        helpBody(
            "Settings \u2192 network lists every interface. Its ON switch is the master switch (off: the interface is "
            "ignored completely); RX chips choose what may be heard (OSC, Art-Net, sACN) and TX chips what may be "
            "sent there; a newly seen interface starts with everything off. OSC destinations and DMX output are "
            "pinned to an interface, and MIDI has its own switch under listen."),
        helpBody(
            "When something is mapped to an interface that is not present, a red strip with an Open Settings "
            "shortcut shows, a FAULT row is logged and the Watchkeep beacon carries a missing-interface fault; the "
            "test is repeated every 10 s."),

        helpHeading("The log"),
        helpBody(
            "The log is persistent plain text, one file per launch under ~/.local/state/Parlane/logs, reached with "
            "View Log and Log Folder at the bottom right; A\u2212 and A+ scale the drawing, and Night / Day switches "
            "the plate."),
        helpBody(""),
        helpBody("Art-Net\u2122 Designed by and Copyright Artistic Licence Holdings Ltd."),

        helpHeading("Moving a show to another machine"),
        helpBody("A .parlane file carries what to send and where: the cue table, OSC destinations by host and port, "
                 "Videohubs, HyperDecks and GALAXYs by address, MIDI targets by alias name."),
        helpBody(
            "It does not carry which of a computer's own ports things leave by: interface permissions, the Art-Net "
            "and sACN output interfaces, per-destination interface pins and the ports each MIDI alias is wired to "
            "belong to the computer."),
        helpBody(
            "Moving a show is therefore: open the file on the new computer, wire the same MIDI aliases to its ports, "
            "switch on the interfaces it may hear and send on, and choose its Art-Net and sACN output. No cue needs "
            "editing."),
        helpBody(
            "Whatever still points at something absent says so: a missing interface raises the red strip, and a cue "
            "aimed at an undefined MIDI alias raises a fault naming it instead of sending nowhere."),

        helpHeading("Conformance"),
        helpBody(
            "sACN (E1.31-2018): Parlane arbitrates and does not merge. The highest priority wins and equal priorities "
            "go to the lowest CID, so the result never depends on power-up order; any number of sources is tracked, "
            "and universe discovery is sent every 10 s."),
        helpBody(
            "Art-Net: ArtPoll is answered with the universes the triggers watch as output ports in SwOut. Parlane's "
            "own DMX output is unicast to the nodes that subscribed, as the Art-Net protocol allows no "
            "broadcast; with no subscribers it sends nothing and says so. A legacy-broadcast option serves gear that "
            "never answers ArtPoll and is off by default. On receive the first source on a universe owns it; a "
            "second is reported once and ignored rather than merged."),
        helpBody("sACN transports: IPv4 and IPv6 (the organization-local multicast scope, FF18::83:00 followed by the "
                 "universe's high and low bytes) are each switched in the settings, IPv4 on and IPv6 off by default."),
        helpBody(
            "GALAXY: every mute, gain and snapshot recall is read back and compared, so a confirmed change shows the "
            "value the device holds and a refusal raises a fault."),
        helpBody(
            "GPIO boxes (Modbus TCP, port 502): inputs are read 40 times a second and relays written. The box must "
            "first be set to Modbus TCP (a Waveshare box ships set to RTU over TCP). Inputs and relays carry names "
            "and each input a debounce (20 ms unless changed) in the show; the state a box is in when it connects "
            "never counts as a press."),
        helpBody(
            "MSC: cue and list fields are sent as ASCII digits and '.', NUL-delimited, within the 128-byte message "
            "limit; device ID 127 is all-call."),

        helpHeading("References"),
        helpLink("Art-Net \u2014 the protocol's official documents and resources (art-net.org.uk)",
                 "https://art-net.org.uk/"),
        helpLink("ANSI E1.31-2018 (sACN) \u2014 free from ESTA's Technical Standards Program (tsp.esta.org)",
                 "https://tsp.esta.org/tsp/documents/published_docs.php"),
        helpLink("MIDI Show Control \u2014 an encyclopedia overview (en.wikipedia.org)",
                 "https://en.wikipedia.org/wiki/MIDI_Show_Control"),
        helpLink("Blackmagic Videohub \u2014 support and the Videohub protocol documents (blackmagicdesign.com)",
                 "https://www.blackmagicdesign.com/support/family/routing-and-distribution"),
        helpLink("Meyer Sound GALAXY \u2014 product documentation (meyersound.com)",
                 "https://meyersound.com/product/galaxy/"),
    };
    // Hands out a reference to the one list, which stays valid until the program's static objects
    // are destroyed at exit. Callers can therefore keep references to entries without copying
    // them. The list is const and is built on the first call; the language guarantees a single
    // construction even if two threads make that call together.
    return all;
}

// Works for an empty title too, which comes back empty. The length in bytes never changes, since
// each byte is replaced by exactly one byte.
std::string shownTitle(const std::string& title) {
    // The change is made in a copy, because the argument may be an entry's own text in the shared
    // constant list.
    std::string out = title;
    // The titles are ASCII: capitals byte by byte, whatever the locale.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c); });
    // As traced through the mapping, 'g' is 103, and 103 - 97 + 65 is 71, which is 'G'. Digits,
    // spaces, '&' and '-' lie outside a to z and pass through, so "DMX (Art-Net / sACN)" becomes
    // "DMX (ART-NET / SACN)". Bytes of a multi-byte UTF-8 character are 128 or more and also pass
    // unchanged: an accented letter in a future title would stay intact but would not be
    // capitalised.
    return out;
}

}  // namespace HelpContent
