#pragma once
// What the network page's interface rows show of the wire, decided from one
// reading of the evidence: each chip's activity dot, each row's activity
// label (text, ink, tooltip), and the line of what left by the default
// route. Plain C++: the widgets only write what comes back, and only what
// changed, so an idle page redraws nothing. Times come in as arguments.
// Main thread.
#include "dmx/DMXReceiver.h"
#include "model/OSCArrivals.h"
#include "model/WireReport.h"
#include "net/NetInterface.h"
#include "net/TxLedger.h"
#include "platform/Clock.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace IfaceActivity {

using Presences = std::map<std::string, DMXReceiver::Presence>;
using Ledger = TxLedger::Counts;
using Sent = Ledger::mapped_type;

// Seconds a TX dot stays live after the display saw its count grow.
inline constexpr double txLiveWindow = 3.0;

// The chips of one interface row, as the operator set them.
struct RowSwitches {
    bool ifaceOn = true;
    std::array<bool, 3> rxOn{true, true, true};  // OSC, Art-Net, sACN
    std::array<bool, 3> txOn{true, true, true};  // same order

    bool operator==(const RowSwitches&) const = default;
};

// The packet kinds each TX chip stands for, in chip order OSC, Art-Net, sACN.
const std::vector<std::string>& txKinds(std::size_t chip);
// The chip words, in chip order.
inline constexpr std::array<const char*, 3> chipWords{"OSC", "ART-NET", "SACN"};

// What the display last saw of the sent-packet counts, and when it saw each
// grow. Lives as long as the program: rebuilding the page keeps it, so
// counts that grew while the page was hidden light at the next refresh.
class TxSeen {
public:
    struct Seen {
        std::int64_t count = 0;
        platform::MonoTime at = platform::distantPastMono();

        bool operator==(const Seen&) const = default;
    };
    // Notes the counts of some kinds of one interface; returns when any of
    // them last grew. A kind met for the first time counts as grown in the
    // distant past, so a count that was already there never looks fresh.
    std::optional<platform::MonoTime> touched(const std::string& iface, const std::vector<std::string>& kinds,
                                              const Sent& sent, platform::MonoTime now);

    std::map<std::string, std::map<std::string, Seen>> seen;
};

// The report's evidence about one interface. `row` is that interface's
// chips, none when it has no row (then it counts as on in every
// direction). Names from outside (interface, display, senders) come out
// with their control characters escaped.
WireReport::Input wireInput(const std::string& iface, const std::optional<RowSwitches>& row,
                            const std::vector<NetInterface>& known, const Presences& presence, const OSCArrivals& osc,
                            const Ledger& sent, platform::MonoTime now);

// The activity label's ink.
enum class Ink {
    faint,    // nothing heard and nothing sent
    ok,       // something heard, no DMX levels sent
    warning,  // DMX levels went out here
};

struct LabelLook {
    std::string text;
    Ink ink = Ink::faint;
    std::string tooltip;

    bool operator==(const LabelLook&) const = default;
};

// What the row of one interface is decided from, read in place from the
// evidence (nothing copied): the refresh runs every second for every row.
// It points into the evidence or input it was read from, which must
// outlive it.
struct Facts {
    bool ifaceOn = true;
    std::array<bool, 3> rxOn{true, true, true};
    std::array<bool, 3> txOn{true, true, true};
    std::optional<platform::MonoTime> oscLast;
    std::optional<std::int64_t> oscCount;  // none without an arrival record
    std::optional<platform::MonoTime> artLast;
    std::optional<platform::MonoTime> sacnLast;
    std::optional<platform::MonoTime> sacnAnnounce;
    const std::set<int>* artUniverses = nullptr;
    const std::set<int>* sacnUniverses = nullptr;
    const Sent* sent = nullptr;
    platform::MonoTime now;
};
Facts factsOf(const WireReport::Input& input);
Facts factsOf(const std::string& iface, const std::optional<RowSwitches>& row, const Presences& presence,
              const OSCArrivals& osc, const Ledger& sent, platform::MonoTime now);

// The receive dots, as the report's receive lines have them.
std::array<WireActivity, 3> rxDots(const Facts& facts);
// The summary parts ("◉ OSC 12", "◌ SACN u1 (announced)" ...).
std::vector<std::string> summaryParts(const Facts& facts, const std::array<WireActivity, 3>& rx);
// The activity label of an interface.
LabelLook labelLook(const Facts& facts, const std::array<WireActivity, 3>& rx);
LabelLook labelLook(const WireReport::Input& input);
// Level packets (sACN and Art-Net) sent on an interface since launch.
std::int64_t dmxOut(const Sent& sent);

// "sent via the default route: " and what went out without a pinned
// interface, or "nothing".
std::string defaultRouteText(const Ledger& sent);

// One row of the page as the refresh finds it: its interface, its chips
// (none when the row has none) and what its label shows now (none when the
// label was never written).
struct Row {
    std::string iface;
    std::optional<RowSwitches> switches;
    std::optional<LabelLook> shown;
};

// One reading of the evidence, taken once per refresh for every row.
struct Evidence {
    platform::MonoTime now;
    Presences presence;
    Ledger sent;
};

// The dots of one row's chips.
struct Dots {
    std::string iface;
    std::array<WireActivity, 3> rx{};
    std::array<WireActivity, 3> tx{};

    bool operator==(const Dots&) const = default;
};

// What a label must be told: only the parts that differ from what it shows.
struct LabelChange {
    std::string iface;
    std::optional<std::string> text;
    std::optional<Ink> ink;
    std::optional<std::string> tooltip;

    bool operator==(const LabelChange&) const = default;
};

struct Refresh {
    std::vector<Dots> dots;                   // every row with chips, in row order
    std::vector<LabelChange> labels;          // only labels with a change
    std::optional<std::string> defaultRoute;  // only when it differs
};

// The differences between what a label shows and what it should.
std::optional<LabelChange> changeFor(const std::string& iface, const std::optional<LabelLook>& shown,
                                     const LabelLook& wanted);

// One refresh of the page: `shownDefaultRoute` is what the default-route
// line reads now (none when the page has no such line).
Refresh refresh(const std::vector<Row>& rows, const Evidence& evidence, const OSCArrivals& osc,
                const std::optional<std::string>& shownDefaultRoute, TxSeen& seen);

}  // namespace IfaceActivity
