#!/usr/bin/env python3
"""An sACN (E1.31) receiver for the tests: a dimmer rack listening to one
universe, reading every data packet field at its fixed offset in the
standard's layout, not through the program's codec.

    sacn_listener.py UNIVERSE [--iface NAME] [--count N] [--timeout S]

It joins the universe's group 239.255.hi.lo on the interface (default lo;
in a test, the lo of a network namespace of the test's own), prints
"ready GROUP on IFACE" once it listens, then one line per data packet of
that universe:

    levels UNIVERSE seq=S priority=P options=O source="NAME" CH=V CH=V ...

listing the slots (1-512) whose level is not 0, or "none" when all are 0.
A datagram that is not a valid E1.31 data packet of the universe prints
"ignored REASON". After N printed packets (--count) it ends with status 0;
with nothing printed for S seconds (--timeout) it ends with status 1.

decode(datagram) is the reading alone, for other tests' own use: it returns
a dict (universe, sequence, priority, options, source, cid, start_code,
levels: a list of 512) or raises ValueError naming the field at fault.
"""
import argparse
import socket
import struct
import sys

PORT = 5568
ACN_PACKET_ID = b"ASC-E1.17\0\0\0"
VECTOR_ROOT_E131_DATA = 0x00000004
VECTOR_E131_DATA_PACKET = 0x00000002
VECTOR_DMP_SET_PROPERTY = 0x02
DMP_ADDRESS_AND_DATA_TYPE = 0xA1

# Offsets of an E1.31 data packet (root layer, framing layer, DMP layer).
PREAMBLE_SIZE = 0        # 2 bytes, 0x0010
POSTAMBLE_SIZE = 2       # 2 bytes, 0
PACKET_ID = 4            # 12 bytes
ROOT_FLAGS_LENGTH = 16   # 2 bytes: 0x7 in the top nibble, then the length from here
ROOT_VECTOR = 18         # 4 bytes
CID = 22                 # 16 bytes
FRAMING_FLAGS_LENGTH = 38
FRAMING_VECTOR = 40      # 4 bytes
SOURCE_NAME = 44         # 64 bytes, UTF-8, NUL-terminated
PRIORITY = 108
SYNC_ADDRESS = 109       # 2 bytes
SEQUENCE = 111
OPTIONS = 112
UNIVERSE = 113           # 2 bytes
DMP_FLAGS_LENGTH = 115
DMP_VECTOR = 117
ADDRESS_DATA_TYPE = 118
FIRST_ADDRESS = 119      # 2 bytes, 0
ADDRESS_INCREMENT = 121  # 2 bytes, 1
VALUE_COUNT = 123        # 2 bytes: the start code and the slots
START_CODE = 125
SLOTS = 126
SHORTEST = SLOTS         # a packet carrying the start code alone


def u16(data, at):
    return struct.unpack_from("!H", data, at)[0]


def u32(data, at):
    return struct.unpack_from("!I", data, at)[0]


def layer_length(data, at, name):
    flags_length = u16(data, at)
    if flags_length >> 12 != 0x7:
        raise ValueError(name + " flags")
    if at + (flags_length & 0x0FFF) != len(data):
        raise ValueError(name + " length")


def decode(data):
    if len(data) < SHORTEST:
        raise ValueError("short datagram")
    if u16(data, PREAMBLE_SIZE) != 0x0010 or u16(data, POSTAMBLE_SIZE) != 0:
        raise ValueError("preamble or postamble size")
    if data[PACKET_ID:PACKET_ID + 12] != ACN_PACKET_ID:
        raise ValueError("ACN packet identifier")
    layer_length(data, ROOT_FLAGS_LENGTH, "root layer")
    if u32(data, ROOT_VECTOR) != VECTOR_ROOT_E131_DATA:
        raise ValueError("root vector")
    layer_length(data, FRAMING_FLAGS_LENGTH, "framing layer")
    if u32(data, FRAMING_VECTOR) != VECTOR_E131_DATA_PACKET:
        raise ValueError("framing vector")
    layer_length(data, DMP_FLAGS_LENGTH, "DMP layer")
    if data[DMP_VECTOR] != VECTOR_DMP_SET_PROPERTY:
        raise ValueError("DMP vector")
    if data[ADDRESS_DATA_TYPE] != DMP_ADDRESS_AND_DATA_TYPE:
        raise ValueError("address and data type")
    if u16(data, FIRST_ADDRESS) != 0 or u16(data, ADDRESS_INCREMENT) != 1:
        raise ValueError("first address or increment")
    count = u16(data, VALUE_COUNT)
    if count < 1 or count > 513 or START_CODE + count != len(data):
        raise ValueError("property value count")
    slots = list(data[SLOTS:START_CODE + count])
    return {
        "universe": u16(data, UNIVERSE),
        "sequence": data[SEQUENCE],
        "priority": data[PRIORITY],
        "options": data[OPTIONS],
        "sync_address": u16(data, SYNC_ADDRESS),
        "source": data[SOURCE_NAME:SOURCE_NAME + 64].split(b"\0", 1)[0].decode("utf-8", "replace"),
        "cid": data[CID:CID + 16].hex(),
        "start_code": data[START_CODE],
        "levels": slots + [0] * (512 - len(slots)),
    }


def line_of(packet):
    lit = ["%d=%d" % (i + 1, v) for i, v in enumerate(packet["levels"]) if v]
    source = packet["source"].replace("\\", "\\\\").replace('"', '\\"')
    return 'levels %d seq=%d priority=%d options=%d source="%s" %s' % (
        packet["universe"], packet["sequence"], packet["priority"], packet["options"], source,
        " ".join(lit) if lit else "none")


def listen(universe, iface):
    group = "239.255.%d.%d" % (universe >> 8, universe & 0xFF)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    # Only the groups this socket joined, not every group of the machine.
    IP_MULTICAST_ALL = 49
    sock.setsockopt(socket.IPPROTO_IP, IP_MULTICAST_ALL, 0)
    sock.bind((group, PORT))
    membership = socket.inet_aton(group) + socket.inet_aton("0.0.0.0") + struct.pack("@i", socket.if_nametoindex(iface))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
    return sock, group


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("universe", type=int, choices=range(1, 64000), metavar="UNIVERSE")
    parser.add_argument("--iface", default="lo")
    parser.add_argument("--count", type=int, default=0)
    parser.add_argument("--timeout", type=float, default=None)
    args = parser.parse_args()

    sock, group = listen(args.universe, args.iface)
    sock.settimeout(args.timeout)
    print("ready %s on %s" % (group, args.iface), flush=True)
    printed = 0
    while True:
        try:
            data, _ = sock.recvfrom(2048)
        except socket.timeout:
            print("timeout", flush=True)
            return 1
        try:
            packet = decode(data)
        except ValueError as error:
            print("ignored %s" % error, flush=True)
            continue
        if packet["universe"] != args.universe:
            print("ignored universe %d" % packet["universe"], flush=True)
            continue
        if packet["start_code"] != 0:
            print("ignored start code %d" % packet["start_code"], flush=True)
            continue
        print(line_of(packet), flush=True)
        printed += 1
        if args.count and printed >= args.count:
            return 0


if __name__ == "__main__":
    sys.exit(main())
