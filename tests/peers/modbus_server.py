#!/usr/bin/env python3
"""A real Modbus TCP server (pymodbus) for the tests: one unit that answers
every unit number, with ten discrete inputs (0-based addresses 0-9, set:
0, 2 and 9) and eight coils, all off.

    modbus_server.py PORT
    modbus_server.py --control [--inputs BITS] [--host ADDRESS] [--port N] [--tell]

The first form listens on 127.0.0.1:PORT and runs until killed.

The second listens on ADDRESS (127.0.0.1 unless given) at port N (one the
system picks unless given) and speaks like the fake devices of tests/peers
(tcp_fake.py): its first stdout line is "port N", and it reads one command
per line on stdin, answering "ok <word>" once done. --inputs sets the inputs
at start (a string of 0 and 1, input 1 first; its length is the number of
inputs). --tell also prints what happened on the wire, as the box's own log:

    accepted K        connection K (counted from 1) was accepted
    closed K          connection K ended
    wrote coil A V    coil A (0-based) was written V (1 on, 0 off)

Commands:

    input I 0|1       discrete input I (0-based) opens or closes
    refuse            stop listening: new connects are refused; open ones stay
    close             close every open connection
    back              listen again on the same port (after refuse)
    quit              exit
"""
import argparse
import asyncio
import logging
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext

INPUTS = [1, 0, 1, 0, 0, 0, 0, 0, 0, 1]
COILS = [0] * 8


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class TellingCoils(ModbusSequentialDataBlock):
    """Coils that say every write."""

    def setValues(self, address, values):
        super().setValues(address, values)
        if not isinstance(values, list):
            values = [values]
        for i, value in enumerate(values):
            say("wrote coil %d %d" % (address + i, 1 if value else 0))


def store_of(inputs, tell=False):
    coils = TellingCoils(0, list(COILS)) if tell else ModbusSequentialDataBlock(0, list(COILS))
    return ModbusSlaveContext(
        di=ModbusSequentialDataBlock(0, inputs),
        co=coils,
        hr=ModbusSequentialDataBlock(0, [0]),
        ir=ModbusSequentialDataBlock(0, [0]),
        zero_mode=True,
    )


def telling_handler():
    """A connection handler that numbers and says its connections."""
    from pymodbus.server.async_io import ModbusConnectedRequestHandler

    class Telling(ModbusConnectedRequestHandler):
        count = 0

        def connection_made(self, transport):
            Telling.count += 1
            self.number = Telling.count
            say("accepted %d" % self.number)
            super().connection_made(transport)

        def connection_lost(self, call_exc):
            super().connection_lost(call_exc)
            say("closed %d" % self.number)

    return Telling


async def controlled(args):
    from pymodbus.server.async_io import ModbusTcpServer

    store = store_of(args.inputs, args.tell)
    server = ModbusTcpServer(ModbusServerContext(slaves=store, single=True), address=(args.host, args.port),
                             allow_reuse_address=True, handler=telling_handler() if args.tell else None)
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
        elif words[0] == "refuse":
            # Only the listening socket closes: the connections it made stay.
            if listener is not None:
                listener.close()
                await listener.wait_closed()
                listener = None
        elif words[0] == "close":
            for handler in list(server.active_connections.values()):
                handler.transport.close()
            # Said done once every one of them has ended.
            for _ in range(200):
                if not server.active_connections:
                    break
                await asyncio.sleep(0.01)
        elif words[0] == "back":
            if listener is None:
                listener = await loop.create_server(lambda: server.handler(server), args.host, port,
                                                    reuse_address=True)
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
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("fixed_port", nargs="?", type=int)
    p.add_argument("--control", action="store_true")
    p.add_argument("--inputs", type=lambda bits: [int(c) for c in bits], default=INPUTS)
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--tell", action="store_true")
    args = p.parse_args()
    if args.control:
        # The server logs every refused read and every closed connection as
        # an error: the tests make both on purpose.
        logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
        asyncio.run(controlled(args))
        return
    from pymodbus.server import StartTcpServer

    StartTcpServer(context=ModbusServerContext(slaves=store_of(INPUTS), single=True),
                   address=("127.0.0.1", args.fixed_port))


if __name__ == "__main__":
    main()
