#!/usr/bin/env python3
"""An OSC-over-TCP sender for the tests: frames the given packets as a desk
or a show controller would (SLIP, SLIP that only ends each packet, a 4-byte
big-endian length before each packet, or no framing at all), and sends the
stream to 127.0.0.1 in the pieces the test asks for.

    osc_tcp_peer.py PORT FRAMING [options] HEX...

FRAMING is slip, slip-end, length or unframed; each HEX is one whole OSC
packet. Options:
    --chunk N       send the stream in pieces of N bytes (default: at once)
    --pause-ms MS   pause between pieces (default 2)
    --split-every   one connection per split point k of the stream: the
                    first k bytes, a pause, then the rest
    --cut K         send only the first K bytes of the stream, then close
    --no-wait       close straight after sending instead of shutting down
                    the sending side and waiting for the listener to close

Without --no-wait every connection ends only once the listener has read
all of it and closed its side, so the test knows everything arrived when
this program exits. Exit status 0 on success, 1 on a socket error or when
the listener does not close within 10 s.
"""
import argparse
import socket
import sys
import time

END, ESC, ESC_END, ESC_ESC = 0xC0, 0xDB, 0xDC, 0xDD


def slip(packet, lead=True):
    out = bytearray([END]) if lead else bytearray()
    for b in packet:
        if b == END:
            out += bytes([ESC, ESC_END])
        elif b == ESC:
            out += bytes([ESC, ESC_ESC])
        else:
            out.append(b)
    out.append(END)
    return bytes(out)


def frame(packets, framing):
    if framing == "slip":
        return b"".join(slip(p) for p in packets)
    if framing == "slip-end":
        return b"".join(slip(p, lead=False) for p in packets)
    if framing == "length":
        return b"".join(len(p).to_bytes(4, "big") + p for p in packets)
    if framing == "unframed":
        return b"".join(packets)
    raise SystemExit("unknown framing " + framing)


def connect(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    # Each piece goes out as its own segment, so the listener sees the
    # stream split where the test asked.
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def finish(s, wait):
    if wait:
        s.shutdown(socket.SHUT_WR)
        while s.recv(4096):
            pass
    s.close()


def send_pieces(s, pieces, pause):
    for i, piece in enumerate(pieces):
        if i:
            time.sleep(pause)
        s.sendall(piece)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("port", type=int)
    ap.add_argument("framing")
    ap.add_argument("packets", nargs="+")
    ap.add_argument("--chunk", type=int, default=0)
    ap.add_argument("--pause-ms", type=float, default=2.0)
    ap.add_argument("--split-every", action="store_true")
    ap.add_argument("--cut", type=int, default=-1)
    ap.add_argument("--no-wait", action="store_true")
    a = ap.parse_args()

    stream = frame([bytes.fromhex(p) for p in a.packets], a.framing)
    pause = a.pause_ms / 1000.0
    wait = not a.no_wait
    if a.split_every:
        for k in range(1, len(stream)):
            s = connect(a.port)
            send_pieces(s, [stream[:k], stream[k:]], pause)
            finish(s, wait)
        return 0
    if a.cut >= 0:
        stream = stream[: a.cut]
    n = a.chunk if a.chunk > 0 else max(len(stream), 1)
    s = connect(a.port)
    send_pieces(s, [stream[i : i + n] for i in range(0, len(stream), n)], pause)
    finish(s, wait)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except OSError as e:
        print("osc_tcp_peer: " + str(e), file=sys.stderr)
        sys.exit(1)
