#pragma once
// A Bonjour network of the test's own: the calling thread (the test's main
// thread) moves into a new network namespace with a veth pair, avd0 with
// 10.44.0.1/24 and avdpeer with 10.44.0.2 to .9 (addresses for the test's
// hosts), and a real avahi-daemon runs there on avd0 only, in a mount
// namespace of its own with a tmpfs over /run (so its pid file and socket
// are its own), speaking to a private system-type dbus-daemon that
// DBUS_SYSTEM_BUS_ADDRESS names to the daemon, to avahi-publish and to the
// code under test. Names are published with avahi-publish, each a process
// kept until it is withdrawn or the object goes.
//
// One bus per test process: libdbus reads the system bus address once per
// process, so every test of a file talks to the same bus (`AvahiBus`), and
// each test gets a fresh avahi-daemon on it. A tool that is not installed
// fails the test (ok() false, error() says which), it never skips.
//
// Everything the test makes in its namespace (the discovery and its queues)
// must be gone before this object goes.
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// One thing to publish: a service, or an address record for a host name.
struct AvahiPublication {
    std::string key;                // what withdraw() names it by
    std::vector<std::string> args;  // avahi-publish's arguments

    // The service "name" of "type" on "port", whose host is "hostName".
    static AvahiPublication service(const std::string& name, const std::string& type, int port,
                                    const std::string& hostName);
    // The host name "hostName" with the IPv4 address "address" (no reverse
    // record, so several names may share one address).
    static AvahiPublication address(const std::string& hostName, const std::string& address);
};

class AvahiNamespace {
public:
    // The daemon's end of the veth pair is named `daemonInterface` (a name
    // the program counts as a virtual network, such as "tapbonjour0", puts
    // the daemon on a virtual network); the other end is "avdpeer".
    explicit AvahiNamespace(std::string daemonInterface = "avd0");
    ~AvahiNamespace();
    AvahiNamespace(const AvahiNamespace&) = delete;
    AvahiNamespace& operator=(const AvahiNamespace&) = delete;

    // True once the daemon runs on its interface; else error() says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // A host address of the namespace: "10.44.0.<n>" for n from 2 to 9.
    static std::string hostAddress(int n);

    // Starts a publisher for each, then waits until the daemon established
    // every one of them. False (with the reason in error()) otherwise.
    bool publish(const std::vector<AvahiPublication>& list);
    // Ends the publisher of that key: the daemon says goodbye for it.
    void withdraw(const std::string& key);

    // What the daemon wrote so far, for a failure's message.
    std::string daemonLog() const;

private:
    struct Child {
        pid_t pid = -1;
        std::string log;
    };
    bool startDaemon();
    static void stop(Child& child);

    NetnsHere ns_;
    const std::string daemonInterface_;
    TempDir dir_;
    std::string error_;
    Child daemon_;
    std::map<std::string, Child> publishers_;
};

// Fails the test (fatally) when the namespace or its daemon could not be made.
#define REQUIRE_AVAHI(ns) ASSERT_TRUE((ns).ok()) << "Bonjour namespace: " << (ns).error()

}  // namespace testsupport
