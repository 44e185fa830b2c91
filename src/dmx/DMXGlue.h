#pragma once
// The DMX part of the application object: the receiver and the sender, the
// configuration the show and this machine's interface rules give them, what
// the settings keep from being heard or sent, and the silence of the DMX the
// show depends on.
#include "dmx/DMXChangeSieve.h"
#include "dmx/DMXReceiver.h"
#include "dmx/DMXSender.h"
#include "model/CueEntry.h"
#include "model/DMXAlias.h"
#include "model/IfaceRule.h"
#include "net/NetIfaces.h"
#include "services/AppServices.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Which interfaces' sACN silence the show cares about.
namespace SACNWatch {
// The pins of the sACN aliases; absent (every interface) as soon as one
// sACN alias is unpinned or the remote gate listens to sACN. A net counts
// as sACN by its canonical word (DMXNet::word), whatever its letter case.
std::optional<std::set<std::string>> wires(const std::vector<DMXAlias>& aliases,
                                           const std::map<std::string, std::string>& pins,
                                           const std::optional<std::string>& remoteDMXNet);
}  // namespace SACNWatch

class DMXGlue : public virtual AppServices {
public:
    // Before the receiver, so it outlives the receiver's callbacks.
    DMXChangeSieve dmxSieve;
    DMXReceiver dmxRx;
    // The installation's sACN CID lives in the preferences store. The store
    // exists already: the most-derived object makes AppServices first.
    DMXSender dmxTx{defaults()};

    // The receiver leaves out what the sender puts on the wire.
    DMXGlue();

    // ---- The configuration (main thread)
    // The interface an unpinned send to a host would leave by, by the
    // shared resolver's known answer and the routing table.
    static std::optional<std::string> egressOf(const std::string& host);
    // Where the configuration reads this machine's interfaces, its default
    // route and the operators' connection names. Tests put a machine of
    // their own here, so that no socket is opened on a real interface.
    struct IfaceSource {
        std::function<std::vector<NetInterface>()> all = NetIfaces::all;
        std::function<std::optional<std::string>()> defaultRoute = NetIfaces::defaultRouteInterface;
        std::function<NetIfaces::NameMap()> serviceNames = NetIfaces::serviceNames;
        // The interface an unpinned send to a host (an address or a name)
        // would leave by; absent while a name is still being looked up or
        // when no route leads there. Never waits for a name server.
        std::function<std::optional<std::string>(const std::string& host)> egress = egressOf;
    };
    IfaceSource ifaceSource;
    int lastPresenceCount = -1;
    std::set<std::string> lastDMXFaults;
    std::vector<std::string> lastSilenced;
    std::vector<std::string> lastMissingIfaces;  // read by the banner
    // The OSC destinations a cue sends to that have no host, as
    // "OSC → " + name; read by the banner.
    std::vector<std::string> lastHostless;

    // The show and this machine's rules into the receiver and the sender,
    // with a row for each fault or silenced mapping that starts or ends.
    void applyDMXConfig();
    // What the sieve goes by: the windows of the show's DMX-level triggers
    // on their aliases' universes, the camera links' channels, the gate's.
    DMXChangeSieve::Plan dmxSievePlan() const;
    // The DMX aliases any entry sets a level on.
    static std::set<std::string> dmxSendingSlots(const std::vector<CueEntry>& entries);
    static std::optional<std::string> dmxListenFault(const std::string& proto, bool triggersExist,
                                                     const std::vector<std::string>& allowedByRule,
                                                     const std::vector<std::string>& present);
    // What depends on a net's DMX, for the "no interface allows" texts; the
    // net is a canonical word ("sacn" or "artnet").
    std::string dmxDependents(const std::string& net) const;
    // A fault is logged when it starts and resolved when it ends; one that
    // starts while settling waits for the first call after.
    struct FaultRows {
        std::vector<std::string> log;
        std::vector<std::string> resolved;
        std::set<std::string> remember;
    };
    static FaultRows faultRows(const std::set<std::string>& current, const std::set<std::string>& previouslyLogged,
                               bool settling);
    // The kind of sending a pinned item does.
    enum class TxKind { osc, artnet, sacn };
    struct Pinned {
        std::string iface;
        std::string what;
        TxKind kind;
    };
    static std::vector<std::string> silencedBySettings(const std::vector<Pinned>& pinned,
                                                       const std::vector<IfaceRule>& rules,
                                                       const std::set<std::string>& present);
    void updateIfaceBanner(const std::vector<std::string>& missing, const std::vector<std::string>& silenced);

    // ---- Silence of the DMX the show depends on (main thread)
    std::vector<std::string> dmxSilentSlots;  // ascending; read by the banner
    std::set<std::string> dmxSilenceLogged;
    // The received frame that stands for an alias: its pinned interface's,
    // else the newest of its universe on any interface (and on none).
    std::optional<DMXReceiver::Frame> frameForSlot(const std::string& slot) const;
    std::vector<std::string> dependedOnSlots() const;
    void checkDMXSilence();
    // Whether an alias's DMX is arriving: a frame heard within the show's
    // silence timeout. The banner's silence and the level meters agree.
    bool dmxSlotLive(const std::string& slot, platform::MonoTime now) const;
    // The show's timeouts in seconds. A stored value the settings would
    // never keep (a hand-edited 0, a negative, not a number) counts as unset:
    // it would report silence while DMX arrives. Compared as seconds only.
    static constexpr double minDmxLossSeconds = 0.1;
    static constexpr double minDmxSilentSeconds = 0.5;
    double dmxLossTimeout() const;
    double dmxSilentTimeout() const;
};
