#pragma once
// What the operator reads about the show's devices, as plain functions: the
// state words of each kind of client from one snapshot, the colour a deck or
// a HELO is drawn in, the status lines of a pass in their order, and the
// one-line summary with its tooltip. Every device text comes from the
// network, so each is made one line of plain text before it is shown.
#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/show/ModbusClient.h"
#include "devices/video/DeckMedia.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "platform/Clock.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AppServices;
class DMXReceiver;
struct DMXAlias;
struct MachineConfig;
struct OSCDestination;

namespace DeviceStatus {

// The colour a state is drawn in, as a role the windows map to the plate's
// palette.
enum class Colour { ok, alarm, ink, warn };

// A state's words and whether the device does what the show expects.
using StateText = std::pair<std::string, bool>;

// One line of the status pass: a name, ": " and its state text.
struct Line {
    std::string text;
    bool ok = false;
    bool operator==(const Line&) const = default;
};

// A text from a device as one line: control characters shown as visible
// escapes, so a line break or an escape sequence from the network never
// splits or restyles what the operator reads.
std::string oneLine(const std::string& text);

// The state words of each kind, written in the kind's file (kinds/).
StateText hubText(const VideohubClient::Snapshot& s);
StateText deckText(const HyperDeckClient::Snapshot& s);
std::optional<DeckMedia::State> deckMedia(const HyperDeckClient::Snapshot& s);
Colour deckColour(const HyperDeckClient::Snapshot& s);
StateText galaxyText(GalaxyClient::State state);
StateText ptzText(const PTZClient::Snapshot& s);
StateText heloText(const HeloClient::Snapshot& s);
Colour heloColour(const HeloClient::Snapshot& s);
StateText eosText(const EosClient::Snapshot& s);
StateText gpioText(const ModbusClient::Snapshot& s);

// A DMX alias's line at the pass's one time `now`: its pinned interface
// (empty: none) asked alone, or else the first interface the receiver has
// heard its universe on. A frame counts while it is less than 3.0 s old.
Line dmxLine(const DMXAlias& alias, const std::string& pin, const DMXReceiver& rx, platform::MonoTime now);
// The interfaces the receiver has heard each universe on, in its order,
// listed once for a pass: a show of hundreds of universes would otherwise
// list them all again for every alias.
class DMXHeard {
public:
    explicit DMXHeard(const DMXReceiver& rx);
    // Empty when the universe was heard nowhere.
    const std::vector<std::string>& on(const std::string& net, int universe) const;

private:
    std::map<std::pair<std::string, int>, std::vector<std::string>> ifaces_;
};
// The same, with the universes heard listed once for the whole pass.
Line dmxLine(const DMXAlias& alias, const std::string& pin, const DMXReceiver& rx, platform::MonoTime now,
             const DMXHeard& heard);
// A MIDI alias is wired when this machine gives it an input or output port.
Line midiLine(const std::string& alias, const MachineConfig& machine);
Line oscLine(const OSCDestination& destination);

// Every line of a pass, in order: Videohubs in the show's order (or the
// single-hub client while the show lists none), then HyperDecks, GALAXY
// processors, PTZ cameras, HELOs, Eos consoles and GPIO boxes each by name,
// then DMX and MIDI aliases by name and OSC destinations in the show's
// order. A device without a client has no line.
std::vector<Line> lines(const AppServices& app, const DMXReceiver& rx, platform::MonoTime now);

// The devices summary and its tooltip (empty: none).
struct Summary {
    std::string text, tooltip;
    bool operator==(const Summary&) const = default;
};
Summary summary(const std::vector<Line>& lines);

inline const std::string noDevicesText = "\u00b7 no devices declared in this show \u2014 add them above";

}  // namespace DeviceStatus
