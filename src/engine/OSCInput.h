#pragma once
// The OSC input part of the application object: one UDP socket and one TCP
// listener on the show's OSC-in port for every interface whose rule lets it
// hear OSC, and the one handler of every OSC packet received. Main queue.
#include "engine/ArrivalStamp.h"
#include "engine/InboundHandlers.h"
#include "engine/OSCLeftOut.h"
#include "engine/OSCTCPListener.h"
#include "engine/OSCTCPRefusals.h"
#include "engine/StatusAnswers.h"
#include "model/OSCArrivals.h"
#include "net/NetInterface.h"
#include "platform/Dispatch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

class OSCInput : public virtual InboundHandlers {
public:
    OSCArrivals oscArrivals;
    std::set<std::string> eosDuplicateRouteNoted;
    // Which status queries are answered: a few a second per address.
    StatusAnswers statusAnswers;
    // One bound UDP socket and its read source on the main queue; closing
    // it stops the source before the socket goes.
    struct OSCInSocket {
        int fd = -1;
        std::unique_ptr<platform::ReadSource> source;
        // The kernel's count of datagrams it dropped on this socket, as last
        // read.
        std::uint32_t kernelDrops = 0;
        // Its datagrams' arrival times, in the order they were read.
        ArrivalStamp::InputArrivals arrivals;
        OSCInSocket() = default;
        OSCInSocket(const OSCInSocket&) = delete;
        OSCInSocket& operator=(const OSCInSocket&) = delete;
        ~OSCInSocket();
    };
    std::map<std::string, std::unique_ptr<OSCInSocket>> oscInUDP;     // by interface name
    std::map<std::string, std::unique_ptr<OSCTCPListener>> oscInTCP;  // by interface name
    std::optional<std::vector<std::string>> oscInCurrent;             // the bind key of what is open
    bool oscInBindFailed = false;
    std::set<std::string> oscInFaultNoted;
    // Bytes read per datagram; a datagram that does not fit is refused whole.
    std::size_t oscInReadBuffer = 65535;
    // Messages taken from one packet's bundles; the rest are left out and
    // said, so one datagram cannot make thousands of rows and matches.
    static constexpr int oscMessagesPerPacket = 64;
    struct OSCInTiming {
        // Datagrams the system dropped are said at most once per this many
        // seconds, the count of the whole period in one row.
        double dropsSaidEvery = 1.0;
    };
    OSCInTiming oscInTiming;
    // The clocks the sockets date their datagrams by.
    ArrivalStamp::Clocks oscInClocks;

    // Every OSC packet received, over UDP (no reply) or TCP (reply answers on
    // the same connection). depth is 0 for a packet as received.
    void handleOSCPacket(std::span<const std::uint8_t> packet, const std::string& host, std::uint16_t port,
                         int depth, const std::string& iface, const OSCTCPListener::Reply& reply = {});
    // Whether the show's Eos console of that name has a live, connected
    // client of its own (which then carries its cue events).
    bool eosClientConnected(const std::string& console) const;

    void configureOSCIn();
    // Calls `then` on the main queue once the OSC input has done what the
    // configurations so far asked: its sockets listening, or why not said in
    // a row. At once when nothing is on its way. Never waits: the binding
    // that ends the wait calls it.
    void whenOSCInSettled(std::function<void()> then);
    static std::vector<std::string> oscBindKey(bool enabled, std::uint16_t port, const std::vector<NetInterface>& ifaces,
                                               bool tcp, const std::string& framing = "auto");
    std::vector<NetInterface> oscInInterfaces() const;
    std::string remoteOSCStatus() const;
    // Shows remoteOSCStatus() where the settings window keeps it; the window
    // that builds the label answers this.
    virtual void showRemoteOSCStatus() = 0;

private:
    void bindOSCIn(const std::vector<NetInterface>& ifaces);
    // The binding asked for has run: the waiters are called.
    void oscInSettled();
    // A binding queued by configureOSCIn() and not run yet, and who waits
    // for it.
    bool oscInBindQueued = false;
    std::vector<std::function<void()>> oscInSettledWaiters;
    void closeOSCIn();
    void readOSCDatagram(int fd, const std::string& iface);
    // The elements of a bundle, each with the packet's budget of messages.
    void handleBundle(const std::vector<std::span<const std::uint8_t>>& elements, const std::string& host,
                      std::uint16_t port, int depth, const std::string& iface, const OSCTCPListener::Reply& reply);
    // A new reading of a socket's drop count: the growth is said.
    void noteKernelDrops(OSCInSocket& socket, std::uint32_t count);
    void sayKernelDrops();
    // The row of a packet's bundles beyond oscMessagesPerPacket.
    void sayLeftOut(const std::string& host, const std::string& iface, std::size_t leftOut);
    // Datagrams dropped and not said yet, and when they were last said.
    std::uint64_t oscDropsUnsaid = 0;
    platform::MonoTime oscDropsSaidAt = platform::distantPastMono();
    bool oscDropsSayQueued = false;
    // Messages the packet being handled may still hand on, and the elements
    // of its bundles left out.
    int oscPacketBudget = 0;
    std::size_t oscPacketLeftOut = 0;
    // The TCP listeners' refusals, folded per reason.
    OSCTCPRefusals oscTCPRefusals;
    // What crowded packets left out, folded per interface.
    OSCLeftOut oscLeftOut{oscMessagesPerPacket};
    // readOSCDatagram's buffer between wakes.
    std::vector<std::uint8_t> oscInSpareBuffer;
};
