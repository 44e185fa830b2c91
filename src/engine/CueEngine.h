#pragma once
// The cue engine part of the application object: the master gate, the
// action queue, the match core every inbound handler ends in, and the
// action runner. It builds on the DMX part (the gate releases DMX output;
// DMX steps go out through its sender) and reaches everything else through
// the application's services.
#include "dmx/DMXGlue.h"
#include "engine/HubRouteRows.h"
#include "engine/InEvent.h"
#include "engine/MIDIOut.h"
#include "engine/OSCSender.h"
#include "engine/Router.h"
#include "model/LogThrottle.h"
#include "model/RemoteEvent.h"
#include "net/ConnectDeadline.h"
#include "net/HostResolver.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CueEngine : public virtual DMXGlue {
public:
    CueEngine();
    ~CueEngine() override;

    // ---- The master gate: ENABLED or DISABLED. Listening and logging never
    // stop; the gate decides whether triggers may send anything.
    Router router;
    std::mutex gateLock;               // guards gateEnabled and quitStarted
    bool gateEnabled = false;          // read by steps on the action queue
    bool quitStarted = false;          // read by steps on the action queue
    platform::QueuePtr actionQueue;    // "parlane.actions"
    bool gateOpen();
    void setGate(bool on);
    void setEnabled(bool on);
    void enableCmd();
    void disableCmd();
    void toggleEnable();
    // Once the quit has begun nothing more is matched, and no step sends,
    // whether fired by a cue, by hand or as a test. Returns once no step is
    // running on the action queue. Main thread.
    void stopForQuit();
    bool quitBegun();
    // The show's remote enable/disable trigger that this event matches:
    // true to enable, false to disable, nothing when neither matches.
    std::optional<bool> remoteHit(const RemoteEvent& event) const;
    // The triggered column of a row that switched the gate remotely.
    static std::string remoteSwitchText(bool enable);
    std::optional<platform::MonoTime> handlingArrival;
    std::set<std::string> appliedStateSlots;
    std::set<std::string> appliedStateBoxes;

    // ---- The match core
    // Repeated inbound rows that fire nothing are folded; the held ones come
    // out later with their count (flushFoldedRows, on the display tick).
    // Each family of keys (the text before the first "/": OSC addresses,
    // status askers, bundles left out in part, OSC-over-TCP notes, Eos cues,
    // sACN sources, each device) has a pace of its own, so a flood through
    // many addresses costs a few rows a second and silences no other
    // family; the rows of a MIDI port's controls and of the rules fold per
    // key only. The count rows call each family's rows by these words, and
    // count rows: OSC's rows are its messages (its keys, the addresses,
    // are named in the row that says their flood).
    LogThrottle logThrottle{{
        {"osc", LogThrottle::messages(), true, LogThrottle::addresses()},
        {"status", {"status query", "status queries"}},
        {"osc-bundle", {"packet left out in part", "packets left out in part"}},
        {"osc-tcp", {"OSC-over-TCP note", "OSC-over-TCP notes"}},
        {"eos", {"Eos cue row", "Eos cue rows"}},
        {"sacn", {"sACN source row", "sACN source rows"}},
        {"cc", {"MIDI CC row", "MIDI CC rows"}, false},
        {"at", {"MIDI aftertouch row", "MIDI aftertouch rows"}, false},
        {"rule", {"rule row", "rule rows"}, false},
    }};
    // The hubs' route rows: bounded per hub, each output's latest route
    // written by the collector at the latest (HubRouteRows.h).
    HubRouteRows hubRouteRows;
    void flushFoldedRows();
    // The time the OSC input's rows, the rule rows and the collector fold
    // by; a test gives a clock of its own to fold at the times it chooses.
    std::function<platform::MonoTime()> rowClock = platform::monoNow;

    // Runs a handler with handlingArrival set to the message's arrival time,
    // so the router matches it as of then; the old value comes back after.
    template <class Body>
    decltype(auto) handling(std::optional<platform::MonoTime> arrivedAt, Body&& body) {
        struct Restore {
            CueEngine& engine;
            std::optional<platform::MonoTime> saved;
            ~Restore() { engine.handlingArrival = saved; }
        } restore{*this, handlingArrival};
        handlingArrival = arrivedAt;
        return std::forward<Body>(body)();
    }
    // The entries an event fires, and the triggered text of its row. Repeats
    // the router dropped get their "rule" rows first, before the caller
    // writes the event's own row.
    std::pair<std::vector<FireResult>, std::string> matchesFor(const InEvent& event);
    std::string triggeredText(const std::vector<FireResult>& results) const;
    // Flashes every fired entry and, while ENABLED, runs its list.
    void runMatches(const std::vector<FireResult>& results);
    // Port texts of a hub's output or input (counted from 1) for rows.
    std::string vhOutText(const std::string& hub, std::int64_t port) const;
    std::string vhInText(const std::string& hub, std::int64_t port) const;
    // A port's number, and its label when it says more than the port's own
    // name, cut to its first labelChars characters ("…" after).
    static constexpr std::size_t labelChars = 120;
    static std::string vhPortText(std::int64_t port, const std::optional<std::string>& label,
                                  const std::string& generic);
    // The milliseconds of every wait of a list, summed without overflow.
    static std::int64_t totalWaitMs(const std::vector<Action>& actions);

    // ---- The action runner
    // The senders, used from the action queue only. Start-up makes the MIDI
    // output from the show's MIDI-out name; until then MIDI steps say so.
    std::shared_ptr<MIDIOut> midiOut;
    std::shared_ptr<OSCSender> oscSender = std::make_shared<OSCSender>();
    // Where host names are looked up; tests give their own.
    HostResolver* hostResolver = &HostResolver::shared();
    // How long a step waits for the first answer about a host name before
    // it gives up on it, and how often it asks again meanwhile.
    struct NameWait {
        std::chrono::milliseconds limit{static_cast<long long>(ConnectDeadline::seconds * 1000)};
        std::chrono::milliseconds poll{10};
    };
    NameWait nameWait;
    // Starts looking up every host name the show's destinations and devices
    // use, so the first cue to one does not wait for the name service.
    void warmHostNames();

    // Runs an action list on the action queue, step by step; every step
    // writes one row with the context as its source. A list fired by hand or
    // as a test sends while the show is DISABLED (DMX levels excepted). The
    // completion, when given, is called once on the main queue with the
    // log of the run.
    using RunCompletion = std::function<void(const std::vector<std::string>& log)>;
    void execute(std::vector<Action> actions, std::string context, bool byHand, RunCompletion completion = {},
                 bool test = false);
    static std::string noMSCDeviceID(const std::optional<std::string>& alias);

private:
    void switchGate(bool on);
};
