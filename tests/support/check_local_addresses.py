#!/usr/bin/env python3
"""Fails when a test source names an IPv4 address off this machine.

Tests send only to 127.0.0.0/8, ::1, or addresses inside a network namespace
the test makes itself. The fakes check their hosts when a test runs
(testsupport::requireLocal); this check catches an address written into a
test before anything is sent to it. Allowed anywhere: 127.0.0.0/8, 0.0.0.0
(bind to any) and netmasks. The files below are exempt, each for the reason
given; a file is added here only when no address of it can reach a socket
outside a namespace of its own.

Usage: check_local_addresses.py <tests folder>
"""
import ipaddress
import pathlib
import re
import sys

# Tests that make their own network namespaces and send only inside them.
NAMESPACE_TESTS = {
    "net/NetIfacesNamespaceTest.cpp",
    "net/EgressAnswersNetnsTest.cpp",
    "platform/RouteWatchNetnsTest.cpp",
    "ui/settings/NetworkPageNetnsTest.cpp",
    "ui/settings/FoundSweepNetnsTest.cpp",  # the subnet sweep and the camera it adds, in the test's own namespace
    "net/BoundUDPSocketTest.cpp",
    "engine/OSCInputNetnsTest.cpp",
    "engine/OSCSenderNetnsTest.cpp",
    "dmx/DMXReceiverPollNetnsTest.cpp",
    "dmx/OlaPeerTest.cpp",
    "dmx/SenderRig.h",  # the sender's tests below run in its namespace
    "dmx/DMXSenderWireTest.cpp",
    "dmx/DMXSenderNodesTest.cpp",
    "dmx/DMXSenderOlaTest.cpp",
    "dmx/WireCapture.cpp",
    "dmx/WireCapture.h",
    "dmx/DMXReceiverSocketsNetnsTest.cpp",
    "dmx/DMXReceiverOlaTest.cpp",
    "dmx/DMXReceiverInterfacesNetnsTest.cpp",
    "dmx/DMXOwnOutputNetnsTest.cpp",
    "dmx/SacnListenerPeerTest.cpp",
    "devices/show/EosClientNetnsTest.cpp",
    "shell/ArtNetNodeTest.cpp",
    "devices/video/VideohubHalfOpenNetnsTest.cpp",
    "devices/video/PTZHalfOpenNetnsTest.cpp",
    "devices/video/HyperDeckHalfOpenNetnsTest.cpp",
    "devices/show/GpioBoxNetnsTest.cpp",
    "orchestration/GPIOBoxEndsNetnsTest.cpp",
    "devices/video/HyperDeckGateNetnsTest.cpp",
    "devices/show/HeloClientGateNetnsTest.cpp",
    "devices/video/CameraGateNetnsTest.cpp",
    # device discovery: sweeps, probes and ARP readings in the tests' own namespaces
    "devices/discovery/DiscoveryRig.h",
    "devices/discovery/CameraDiscoverySweepNetnsTest.cpp",
    "devices/discovery/CameraDiscoveryProbeNetnsTest.cpp",
    "devices/discovery/ARPTableReadNetnsTest.cpp",
    "shell/RemotePageEndToEndTest.cpp",
    "shell/AliasPagesEndToEndTest.cpp",
    "shell/NetworkActivityEndToEndTest.cpp",
    "shell/SupportReportRunningTest.cpp",
    "beacon/BeaconWire.cpp",  # the companion's listener, made only inside the beacon tests' namespaces
    "beacon/BeaconNetnsTest.cpp",
    "beacon/BeaconPassesNetnsTest.cpp",
    "shell/program/BeaconProgramTest.cpp",
    "shell/program/ProgramTest.cpp",  # the program's own beacon multicasts: each run has a namespace of its own
    "shell/program/ProgramKillSavesTest.cpp",
    "shell/program/InstallTest.cpp",
    "shell/program/MACFollowProgramTest.cpp",  # the program follows a moved hub inside the test's own namespace
    "shell/BeaconEndToEndTest.cpp",
    # Bonjour browsing: a real avahi-daemon and the hosts it names, inside the test's own namespace
    "devices/discovery/AvahiNamespace.h",
    "devices/discovery/AvahiNamespace.cpp",
    "devices/discovery/AvahiSessionTest.cpp",
    "devices/discovery/CameraDiscoveryBrowseTest.cpp",
}

# Addresses as data handed to code that does no I/O with them.
DATA_ONLY = {
    "model/": "the model library does no I/O: addresses are document and settings text",
    "net/NetInterfaceTest.cpp": "interface records and their texts",
    "net/NetIfacesTest.cpp": "route-table text parsed, nothing sent",
    "net/FaultOnceTest.cpp": "fault texts",
    "net/HostResolverTest.cpp": "literal addresses and a fake name table; a lookup sends nothing",
    "engine/VirtualGateTest.cpp": "routes given to the gate's pure decision",
    "engine/OSCInputTest.cpp": "interface records in a status text",
    "shell/TicksTest.cpp": "interface lists compared by the tick's pure decision",
    "shell/SupportReportTest.cpp": "interface and camera records in a snapshot turned into report text",
    "net/RequireLocalTest.cpp": "the fakes' host guard's own table: nothing is sent",
    "dmx/ArtNetPacketsTest.cpp": "the Art-Net codec builds and reads bytes, no I/O",
    "dmx/ArtNetWireTest.cpp": "multicast group addresses computed by the codec",
    "dmx/TsharkDecodeTest.cpp": "addresses written into a capture file for tshark to read",
    "dmx/ArtSubscribersTest.cpp": "the subscriber list's pure bookkeeping",
    "ui/settings/IfaceActivityTest.cpp": "sender addresses in the activity evidence, read and shown, nothing sent",
    "ui/settings/IfaceActivityLabelTest.cpp": "sender addresses in the activity evidence, read and shown, nothing sent",
    "ui/settings/WireDetailTest.cpp": "sender addresses in the wire report's text, nothing sent",
    "dmx/ReceiverScript.h": "senders of datagrams handed to the receiver directly, no reply socket (fd -1)",
    "dmx/DMXReceiverArtNetTest.cpp": "senders of scripted datagrams (ReceiverScript.h)",
    "dmx/DMXReceiverFramesTest.cpp": "senders of scripted datagrams (ReceiverScript.h)",
    "dmx/DMXReceiverLimitsTest.cpp": "senders of scripted datagrams (ReceiverScript.h)",
    "dmx/DMXReceiverPresenceTest.cpp": "senders of scripted datagrams (ReceiverScript.h)",
    "ui/plate/": "texts in fields and menus of the widget kit",
    "dmx/DMXArrivalTest.cpp": "control records made by hand; the one real datagram goes to 127.0.0.9",
    "dmx/DMXReceiverRoutingTest.cpp": "made-up arrivals routed in memory, no socket",
    "devices/discovery/BonjourResolverTest.cpp": "address reports handed to the resolver by a scripted lookup, nothing sent",
    "dmx/DMXGlueConfigTest.cpp": "a made-up interface's /32 netmask (255.255.255.255); only lo is real there",
    # device discovery's pure readers
    "devices/discovery/ARPTableParseTest.cpp": "neighbour-table text parsed, nothing sent",
    "devices/discovery/CameraDiscoveryFindsTest.cpp": "address lists computed and finds named, nothing sent",
    # following devices by MAC: ARP tables handed in as data, clients faked or counted, nothing dialled
    "orchestration/MACFollowTest.cpp": "ARP tables and definitions as data; the clients are inert fakes",
    "ui/settings/DeviceMACFollowTest.cpp": "ARP tables handed in as data; the reconciles are counted, not run",
    "orchestration/FoundDevicesTest.cpp": "found records, definitions and interface records as text, nothing sent",
    "ui/settings/FoundDevicesUITest.cpp": "made-up finds and definitions; the reconciles are the stand-in's counters",
}

LITERAL = re.compile(r"(?<![\d.])(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})(?![\d.])")


def allowed(text):
    try:
        addr = ipaddress.IPv4Address(text)
    except ValueError:
        return True  # not an address (a version number, 1.2.3.999)
    if addr.is_loopback or text == "0.0.0.0":
        return True
    # A netmask: ones then zeros, not the all-ones broadcast address.
    bits = int(addr)
    ones = bin(bits).count("1")
    return bits != 0xFFFFFFFF and bits == (0xFFFFFFFF << (32 - ones)) & 0xFFFFFFFF and ones >= 8


def exempt(rel):
    if rel in NAMESPACE_TESTS:
        return True
    return any(rel == k or (k.endswith("/") and rel.startswith(k)) for k in DATA_ONLY)


def main():
    root = pathlib.Path(sys.argv[1])
    bad = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in {".cpp", ".h", ".py", ".sh"} or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        if exempt(rel) or rel == "support/check_local_addresses.py":
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            for m in LITERAL.finditer(line):
                if not allowed(m.group(0)):
                    bad.append(f"tests/{rel}:{number}: {m.group(0)}")
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} address(es) off this machine in the tests: use 127.0.0.x, or make the test's own "
              "network namespace and list the file in tests/support/check_local_addresses.py")
        return 1
    print("every address in the tests is on this machine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
