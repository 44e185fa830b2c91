#!/usr/bin/env python3
"""An sACN (E1.31) source for the tests: a lighting desk sending one universe,
its data packets built byte for byte here, not by the program's codec.

    sacn_sender.py UNIVERSE [--name NAME] [--priority P] [--every-ms MS]

It reads commands on stdin, one per line, and answers each on stdout with
"ok" and the command once a packet of the new state has been sent:

    unicast HOST        send to HOST, port 5568 (HOST must be 127.x.x.x, or,
                        in a network namespace without a default route, an
                        address reached directly over a veth link: the
                        other end of a veth is always on this machine)
    multicast           send to the universe's group 239.255.hi.lo out of
                        lo (127.0.0.1), loop on, TTL 0: never off this machine
    level CH VALUE      slot CH (1-512) takes VALUE (0-255)
    skip [N]            leave out the next N sequence numbers (default 1):
                        the next packet shows a receiver N missed packets
    start               send now and then every MS milliseconds (default 100)
    stop                send nothing until the next start
    discover            send one universe discovery packet listing the
                        universe (no levels), to HOST when unicast, else to
                        the group of the discovery universe (64214) out of
                        lo
    quit                end

Nothing is sent before the first start. Exit status 0 after quit or end of
input.
"""
import argparse
import ipaddress
import os
import select
import socket
import sys
import time

PORT = 5568
DISCOVERY_UNIVERSE = 64214


def data_packet(cid, name, priority, sequence, universe, levels):
    """One E1.31 data packet with all 512 slots (638 bytes)."""
    slots = bytes([0]) + bytes(levels)  # start code 0
    dmp = bytes([0x02, 0xA1]) + (0).to_bytes(2, "big") + (1).to_bytes(2, "big") + len(slots).to_bytes(2, "big") + slots
    dmp = (0x7000 | (len(dmp) + 2)).to_bytes(2, "big") + dmp
    framing = (
        (0x00000002).to_bytes(4, "big")
        + name.encode("utf-8")[:63].ljust(64, b"\0")
        + bytes([priority])
        + (0).to_bytes(2, "big")  # synchronization address
        + bytes([sequence])
        + bytes([0])  # options
        + universe.to_bytes(2, "big")
        + dmp
    )
    framing = (0x7000 | (len(framing) + 2)).to_bytes(2, "big") + framing
    root = (0x00000004).to_bytes(4, "big") + cid + framing
    root = (0x7000 | (len(root) + 2)).to_bytes(2, "big") + root
    return (0x0010).to_bytes(2, "big") + (0).to_bytes(2, "big") + b"ASC-E1.17\0\0\0" + root


def discovery_packet(cid, name, universe):
    """One E1.31 universe discovery packet listing one universe (page 0 of 0)."""
    listing = (0x00000001).to_bytes(4, "big") + bytes([0, 0]) + universe.to_bytes(2, "big")
    listing = (0x7000 | (len(listing) + 2)).to_bytes(2, "big") + listing
    framing = (0x00000002).to_bytes(4, "big") + name.encode("utf-8")[:63].ljust(64, b"\0") + bytes(4) + listing
    framing = (0x7000 | (len(framing) + 2)).to_bytes(2, "big") + framing
    root = (0x00000008).to_bytes(4, "big") + cid + framing
    root = (0x7000 | (len(root) + 2)).to_bytes(2, "big") + root
    return (0x0010).to_bytes(2, "big") + (0).to_bytes(2, "big") + b"ASC-E1.17\0\0\0" + root


def stays_on_this_machine(host):
    """True when a datagram to HOST cannot leave this machine: this network
    namespace has no default route, and HOST is reached directly (no
    gateway) over a veth link, whose other end is always on this machine."""
    import json
    import subprocess

    def ip(*args):
        out = subprocess.run(["ip", "-j", *args], capture_output=True, text=True, check=True).stdout
        return json.loads(out or "[]")

    try:
        if ip("route", "show", "default"):
            return False
        route = ip("route", "get", host)
        if len(route) != 1 or "gateway" in route[0] or "dev" not in route[0]:
            return False
        link = ip("-d", "link", "show", "dev", route[0]["dev"])
        return len(link) == 1 and link[0].get("linkinfo", {}).get("info_kind") == "veth"
    except (OSError, ValueError, subprocess.CalledProcessError):
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("universe", type=int)
    parser.add_argument("--name", default="Test desk")
    parser.add_argument("--priority", type=int, default=100, choices=range(0, 201))
    parser.add_argument("--every-ms", type=int, default=100)
    args = parser.parse_args()

    cid = os.urandom(16)
    levels = [0] * 512
    sequence = 0
    destination = None
    sending = False
    every = args.every_ms / 1000.0
    next_at = 0.0

    unicast_socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    multicast_socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    multicast_socket.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton("127.0.0.1"))
    multicast_socket.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)
    multicast_socket.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 0)
    group = "239.255.%d.%d" % (args.universe >> 8, args.universe & 0xFF)
    discovery_group = "239.255.%d.%d" % (DISCOVERY_UNIVERSE >> 8, DISCOVERY_UNIVERSE & 0xFF)

    def send():
        nonlocal sequence
        packet = data_packet(cid, args.name, args.priority, sequence, args.universe, levels)
        sequence = (sequence + 1) & 0xFF
        sock = multicast_socket if destination == group else unicast_socket
        sock.sendto(packet, (destination, PORT))

    def answer(line):
        print("ok " + line, flush=True)

    while True:
        timeout = max(0.0, next_at - time.monotonic()) if sending else None
        ready, _, _ = select.select([sys.stdin], [], [], timeout)
        if not ready:
            send()
            next_at = time.monotonic() + every
            continue
        line = sys.stdin.readline()
        if not line:
            return 0
        words = line.split()
        if not words:
            continue
        if words[0] == "quit":
            return 0
        if words[0] == "unicast":
            if not ipaddress.IPv4Address(words[1]).is_loopback and not stays_on_this_machine(words[1]):
                print("refused: only 127.x.x.x, or over a veth link in a namespace without a default route",
                      flush=True)
                return 1
            destination = words[1]
        elif words[0] == "multicast":
            destination = group
        elif words[0] == "level":
            levels[int(words[1]) - 1] = int(words[2])
        elif words[0] == "skip":
            sequence = (sequence + (int(words[1]) if len(words) > 1 else 1)) & 0xFF
        elif words[0] == "discover":
            packet = discovery_packet(cid, args.name, args.universe)
            if destination and destination != group:
                unicast_socket.sendto(packet, (destination, PORT))
            else:
                multicast_socket.sendto(packet, (discovery_group, PORT))
            answer(line.strip())
            continue
        elif words[0] == "start":
            sending = True
        elif words[0] == "stop":
            sending = False
            answer(line.strip())
            continue
        if sending and destination:
            send()
            next_at = time.monotonic() + every
        answer(line.strip())


if __name__ == "__main__":
    sys.exit(main())
