#!/usr/bin/env python3
"""A real Modbus TCP server (pymodbus) for the tests: one unit that answers
every unit number, with ten discrete inputs (0-based addresses 0-9, set:
0, 2 and 9) and eight coils, all off.

    modbus_server.py PORT
    modbus_server.py --control [--inputs BITS] [--host ADDRESS] [--port N] [--hangup]

The first form listens on 127.0.0.1:PORT and runs until killed.

The second listens on ADDRESS (127.0.0.1 unless given) at port N (one the
system picks unless given) and speaks like the fake devices of tests/peers (tcp_fake.py): its
first stdout line is "port N", and it reads one command per line on stdin,
answering "ok <word>" once done. --inputs sets the inputs at start (a
string of 0 and 1, input 1 first; its length is the number of inputs);
--hangup starts it hanging up (below). It prints a line for each
connection and each coil the box switches:

    accepted K at T   connection K (counted from 1) was accepted at T, seconds
                      on the monotonic clock (the test's steady clock)
    closed K          connection K ended
    coil A 0|1        coil A (0-based) was written off or on

Commands:

    input I 0|1       discrete input I (0-based) opens or closes
    hangup on|off     close every new connection as soon as it is accepted, or serve it
    coils             print "coils BITS", the coil states, coil 0 first
    refuse            stop listening: new connects are refused; open ones stay
    close             close every open connection
    back              listen again on the same port (after refuse)
    sync              do nothing; its "ok" tells the reader every line printed
                      before it has been read
    quit              exit
"""
import argparse
import asyncio
import logging
import sys
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext

INPUTS = [1, 0, 1, 0, 0, 0, 0, 0, 0, 1]
COILS = [0] * 8


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class ReportedCoils(ModbusSequentialDataBlock):
    """The coils, saying every write: the box's own log of what it was told."""

    def setValues(self, address, values):  # pylint: disable=invalid-name
        super().setValues(address, values)
        if not isinstance(values, list):
            values = [values]
        for i, value in enumerate(values):
            say("coil %d %d" % (address + i, 1 if value else 0))


def store_of(inputs, coils=ModbusSequentialDataBlock):
    return ModbusSlaveContext(
        di=ModbusSequentialDataBlock(0, inputs),
        co=coils(0, list(COILS)),
        hr=ModbusSequentialDataBlock(0, [0]),
        ir=ModbusSequentialDataBlock(0, [0]),
        zero_mode=True,
    )


def reporting_handler():
    from pymodbus.server.async_io import ModbusConnectedRequestHandler

    class Reporting(ModbusConnectedRequestHandler):
        """Says each connection as it comes and goes; while hanging up, closes
        each one as soon as it is accepted, before a byte is read."""

        hangup = False
        count = 0

        def connection_made(self, transport):
            Reporting.count += 1
            self.number = Reporting.count  # pylint: disable=attribute-defined-outside-init
            self.served = not Reporting.hangup  # pylint: disable=attribute-defined-outside-init
            say("accepted %d at %.6f" % (self.number, time.monotonic()))
            if self.served:
                super().connection_made(transport)
            else:
                transport.close()

        def connection_lost(self, call_exc):
            if self.served:
                super().connection_lost(call_exc)
            say("closed %d" % self.number)

    return Reporting


async def controlled(inputs, host, port, hangup):
    from pymodbus.server.async_io import ModbusTcpServer

    store = store_of(inputs, ReportedCoils)
    handler = reporting_handler()
    handler.hangup = hangup
    server = ModbusTcpServer(ModbusServerContext(slaves=store, single=True), address=(host, port),
                             allow_reuse_address=True, handler=handler)
    task = asyncio.ensure_future(server.serve_forever())
    await server.serving
    port = server.server.sockets[0].getsockname()[1]
    say("port %d" % port)
    loop = asyncio.get_running_loop()
    listener = server.server
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    while True:
        line = await reader.readline()
        if not line:
            break
        words = line.decode().split()
        if not words:
            continue
        if words[0] == "input":
            store.setValues(2, int(words[1]), [int(words[2])])
        elif words[0] == "hangup":
            handler.hangup = words[1] == "on"
        elif words[0] == "coils":
            say("coils " + "".join("1" if c else "0" for c in store.getValues(1, 0, len(COILS))))
        elif words[0] == "refuse":
            # Only the listening socket closes: the connections it made stay.
            if listener is not None:
                listener.close()
                await listener.wait_closed()
                listener = None
        elif words[0] == "close":
            for conn in list(server.active_connections.values()):
                conn.transport.close()
            # Said done once every one of them has ended.
            for _ in range(200):
                if not server.active_connections:
                    break
                await asyncio.sleep(0.01)
        elif words[0] == "back":
            if listener is None:
                listener = await loop.create_server(lambda: server.handler(server), host, port,
                                                    reuse_address=True)
        elif words[0] == "sync":
            pass
        elif words[0] == "quit":
            say("ok quit")
            break
        else:
            say("unknown %s" % words[0])
            continue
        say("ok %s" % words[0])
    task.cancel()


def main():
    logging.basicConfig(level=logging.WARNING)
    if sys.argv[1] == "--control":
        # The server logs every refused read and every closed connection as
        # an error: the tests make both on purpose.
        logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
        p = argparse.ArgumentParser()
        p.add_argument("--control", action="store_true")
        p.add_argument("--inputs", default="".join(str(i) for i in INPUTS))
        p.add_argument("--host", default="127.0.0.1")
        p.add_argument("--port", type=int, default=0)
        p.add_argument("--hangup", action="store_true")
        args = p.parse_args()
        asyncio.run(controlled([int(c) for c in args.inputs], args.host, args.port, args.hangup))
        return
    from pymodbus.server import StartTcpServer

    port = int(sys.argv[1])
    StartTcpServer(context=ModbusServerContext(slaves=store_of(INPUTS), single=True), address=("127.0.0.1", port))


if __name__ == "__main__":
    main()
